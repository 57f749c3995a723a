#include "main/form/tform1.h"
#include "platform/anchors.h"
#include "platform/toolbar.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

// The help text's lines, as stored; some of them end with a blank that belongs to them.
QString HelpText()
{
    QFile file(QStringLiteral(":/hilfe.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The help lines were broken by hand to fill a box of this width at 11 px. Liberation Sans,
// metric compatible with Arial, fits each of them as written (Arial itself where that is
// installed instead); the usual fallback, DejaVu Sans, is about an eighth wider and breaks
// eight of the lines into orphans.
QFont HelpFont(const QFont &base)
{
    QFont font = base;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// The widest line needs all but about 4 px of the box; a text box of the classic kind
// keeps a margin of a pixel or so, not the 4 px Qt gives by default.
constexpr int HelpTextMargin = 1;

} // namespace

void TForm1::CreateHelpPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 33, 602, 359);
    Panel1->setAutoFillBackground(true);
    Panel1->hide();
    SetAnchors(Panel1, akLeft | akTop | akRight | akBottom);

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(10, 10, 583, 295);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFont(HelpFont(Memo1->font()));
    Memo1->document()->setDocumentMargin(HelpTextMargin);
    Memo1->setPlainText(HelpText());
    SetAnchors(Memo1, akLeft | akTop | akRight | akBottom);

    Button1 = new QPushButton(QStringLiteral("OK"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(260, 320, 90, 29);
    SetAnchors(Button1, akBottom);
    connect(Button1, &QPushButton::clicked, this, [this] { Run(&TForm1::Button1Click); });
    QWidget::setTabOrder(Memo1, Button1);
}

// Built last, it lies above the picture box, the toolbar and the board like the panel built
// with the window.
void TForm1::EnsureHelpPanel()
{
    if (Panel1)
        return;
    CreateHelpPanel();
    setTabOrder(ToolBar1, Panel1);
    // It is laid out for the designed size. A window that has been resized since follows
    // its size now, the panel's contents carried along by their anchors; a window whose
    // resize is still to be delivered brings the panel along with everything else then.
    if (!testAttribute(Qt::WA_PendingResizeEvent))
        Panel1->setGeometry(0, 33, width(), height() - 33);
}

void TForm1::ToolButton8Click()
{
    EnsureHelpPanel();
    Panel1->show();
}

void TForm1::Button1Click()
{
    Panel1->hide();
}
