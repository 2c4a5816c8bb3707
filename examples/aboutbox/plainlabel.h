#ifndef PLAINLABEL_H
#define PLAINLABEL_H

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

// Tool tips guess rich text as labels do: escaped inside a paragraph, a text
// from a product file stays text.
inline void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(text.isEmpty() ? QString()
                                      : QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
}

// A text from a product file (an address, an identifier, the channel) on one
// line. QLabel would take it for rich text if it looked like markup, and a
// long one would set the window's width, since QLabel wraps only at spaces:
// this one elides it in the middle, which keeps an address's host and its
// appended parameters readable. text() keeps the whole text; so does the
// tool tip.
class PlainLabel : public QLabel
{
public:
    PlainLabel(QWidget *parent, const QString &objectName) : QLabel(parent)
    {
        setObjectName(objectName);
        setTextFormat(Qt::PlainText);
    }

    void setPlainText(const QString &text)
    {
        setText(text);
        setPlainToolTip(this, text);
    }

    QSize sizeHint() const override
    {
        const QSize whole = QLabel::sizeHint();
        return QSize(qMin(whole.width(), fontMetrics().averageCharWidth() * 44), whole.height());
    }

    QSize minimumSizeHint() const override
    {
        const QSize whole = QLabel::minimumSizeHint();
        return QSize(qMin(whole.width(), fontMetrics().averageCharWidth() * 8), whole.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        QString line = text();
        line.replace(u'\n', u' ');
        style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              palette(), isEnabled(),
                              fontMetrics().elidedText(line, Qt::ElideMiddle, area.width()),
                              foregroundRole());
    }
};

#endif // PLAINLABEL_H
