# The main window's layout and its control classes.
korva_add_test(layout LIBS korva_app korva_testsupport)
korva_add_test(widgets LIBS korva_app)
korva_add_test(widget_panel LIBS korva_app)
