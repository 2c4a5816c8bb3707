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
// this one elides it at the end. An address's host and path, which tell the
// rows apart, stay readable; the tracking parameters appended to every
// address are what is cut. text() keeps the whole text; so does the tool tip.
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

    // What fits in the label's width, as it is drawn.
    QString shownText() const
    {
        QString line = text();
        line.replace(u'\n', u' ');
        return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        style()->drawItemText(&painter, contentsRect(),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(),
                              isEnabled(), shownText(), foregroundRole());
    }
};

#endif // PLAINLABEL_H
