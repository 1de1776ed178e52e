#pragma once

#include <QLabel>

// The window's static text: takes no focus; with autoSize (the
// default) its width follows its text and font when it is polished or its
// font changes (setCaption() refits at once after a text change from code),
// and its height stays as laid out. Click() is emitted for a left-button click
// (press and release on the label).
class TLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

public:
    explicit TLabel(QWidget *parent = nullptr);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    // setText() and, with autoSize, the width that fits it.
    void setCaption(const QString &caption);

    // The width the text needs in the label's font (advance or ink, whichever
    // is wider), as autoSize applies it.
    int textWidth() const;

Q_SIGNALS:
    void Click();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fitWidth();

    bool m_autoSize = true;
    bool m_pressed = false;
};
