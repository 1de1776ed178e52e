// The window on every screen: unchanged where it fits, in a scroll area with
// every control reachable where it does not, and light under a dark desktop
// palette.
#include "screen_fit.h"
#include "startup.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// The available area of a screen in device-independent pixels: its size
// divided by the scale factor, less a task bar.
QRect screenAt(int width, int height, qreal scale, int taskBar = 0)
{
    return QRect(0, 0, int(width / scale), int(height / scale) - taskBar);
}

QPalette darkPalette()
{
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(50, 50, 50));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return dark;
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsUnchanged_data();
    void fitsUnchanged();
    void smallScreensScrollToEveryControl_data();
    void smallScreensScrollToEveryControl();
    void theScrollAreaCarriesTheTitle();
    void lightUnderADarkDesktopPalette();
    void aLightDesktopPaletteIsShared();
};

void TestScreenFit::fitsUnchanged_data()
{
    QTest::addColumn<QRect>("available");
    QTest::newRow("1920x1080 at 100 %") << screenAt(1920, 1080, 1.0, 40);
    QTest::newRow("1366x768 at 100 %") << screenAt(1366, 768, 1.0, 32);
    QTest::newRow("2560x1440 at 150 %") << screenAt(2560, 1440, 1.5, 40);
}

void TestScreenFit::fitsUnchanged()
{
    QFETCH(QRect, available);
    auto form = std::make_unique<TForm1>();
    QWidget *raw = form.get();
    const QSize size = form->size();
    const std::unique_ptr<QWidget> shown = fitToScreen(std::move(form), available);
    QCOMPARE(shown.get(), raw);
    QCOMPARE(shown->size(), size);
    QVERIFY(shown->isWindow());
}

void TestScreenFit::smallScreensScrollToEveryControl_data()
{
    QTest::addColumn<QRect>("available");
    QTest::newRow("1920x1080 at 150 %") << screenAt(1920, 1080, 1.5, 0);
    QTest::newRow("1920x1080 at 175 %, task bar") << screenAt(1920, 1080, 1.75, 40);
    QTest::newRow("1280x720 at 100 %, task bar") << screenAt(1280, 720, 1.0, 32);
    QTest::newRow("1024x600 at 100 %") << screenAt(1024, 600, 1.0, 24);
}

void TestScreenFit::smallScreensScrollToEveryControl()
{
    QFETCH(QRect, available);
    auto form = std::make_unique<TForm1>();
    TForm1 *raw = form.get();
    const QSize formSize = form->size();
    const std::unique_ptr<QWidget> shown = fitToScreen(std::move(form), available);
    auto *area = qobject_cast<QScrollArea *>(shown.get());
    QVERIFY(area);
    QCOMPARE(area->widget(), raw);
    QCOMPARE(raw->size(), formSize); // the form keeps its layout
    QVERIFY(area->width() <= available.width());
    QVERIFY(area->height() <= available.height() - kWindowFrameAllowance);
    area->show();
    QVERIFY(QTest::qWaitForWindowExposed(area));

    const auto buttons = raw->findChildren<QAbstractButton *>();
    QVERIFY(buttons.size() > 20);
    for (QAbstractButton *button : buttons) {
        if (!button->isVisibleTo(raw))
            continue;
        area->ensureWidgetVisible(button, 0, 0);
        const QRect onViewport(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        QVERIFY2(area->viewport()->rect().contains(onViewport),
                 qPrintable(QStringLiteral("%1 out of reach").arg(button->objectName())));
    }
}

void TestScreenFit::theScrollAreaCarriesTheTitle()
{
    auto form = std::make_unique<TForm1>();
    TForm1 *raw = form.get();
    const std::unique_ptr<QWidget> shown = fitToScreen(std::move(form), screenAt(1920, 1080, 1.5));
    QCOMPARE(shown->windowTitle(), raw->windowTitle());
    raw->setWindowTitle(QStringLiteral("Quelmar Vibration Monitoring - changed"));
    QCOMPARE(shown->windowTitle(), QStringLiteral("Quelmar Vibration Monitoring - changed"));
}

void TestScreenFit::lightUnderADarkDesktopPalette()
{
    QApplication::setPalette(darkPalette());
    useLightPalette();
    const QPalette app = QApplication::palette();
    for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::Button})
        QVERIFY2(app.color(ground).lightness() > 180, qPrintable(app.color(ground).name()));
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        QVERIFY2(app.color(text).lightness() < 80, qPrintable(app.color(text).name()));

    // Every control of the window then shows its text on a light ground.
    TForm1 form;
    const auto widgets = form.findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        const QPalette::ColorRole ground = qobject_cast<const QLineEdit *>(widget) ? QPalette::Base
            : qobject_cast<const QAbstractButton *>(widget)                        ? QPalette::Button
                                                                                   : QPalette::Window;
        const QColor back = widget->palette().color(QPalette::Active, ground);
        QVERIFY2(back.lightness() > 150 || widget->property("fontColor").isValid(),
                 qPrintable(QStringLiteral("%1 on %2").arg(widget->objectName(), back.name())));
    }
}

void TestScreenFit::aLightDesktopPaletteIsShared()
{
    // The desktop's own palette, set by nobody; here the light one.
    QApplication::setPalette(QPalette());
    useLightPalette();
    const QPalette light = QApplication::palette();
    QVERIFY(light.color(QPalette::Window).lightness() > 180);

    // Controls alike share one palette, so that the style draws what they
    // have alike once; a control with a colour of its own has its own.
    TForm1 form;
    const auto *a = form.findChild<QComboBox *>(QStringLiteral("ComboBox_Used_Ch1"));
    const auto *b = form.findChild<QComboBox *>(QStringLiteral("ComboBox_Used_Ch2"));
    QVERIFY(a && b && !a->property("fontColor").isValid() && !b->property("fontColor").isValid());
    QCOMPARE(a->palette().cacheKey(), b->palette().cacheKey());
    QCOMPARE(a->palette(), light);

    // Asked again (as on every change of the desktop's palette), it leaves it.
    useLightPalette();
    QCOMPARE(QApplication::palette().cacheKey(), light.cacheKey());
}

QTEST_MAIN(TestScreenFit)
#include "tst_screen_fit.moc"
