#pragma once

#include <QFrame>

// The window's panel: a frame with the default raised bevel,
// filled with the button face colour, showing its caption centred in its own
// font and colour. It holds other controls like any container.
class TPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    explicit TPanel(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};
