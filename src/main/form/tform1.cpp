/*
 * Builds the main window and wires its parts: the board, the picture box with its image and
 * navigator, the toolbar, the help panel and the open and save dialogs. User events reach their
 * handlers through Run or RunHandler with the window's dialogs. One application-wide event filter
 * sees each key at the window before the focused control. It passes the key in turn to the delete
 * handler, picture-load cancelling, scheme keys, sample keys, paste and copy, and the navigator.
 * Settings are read at creation and written on close.
 */
#include "main/form/tform1.h"

#include "main/afterfirstpaint.h"
#include "picture/decode/picturekind.h"
#include "picture/load/picturepreviewpane.h"
#include "picture/view/picturenavigator.h"
#include "picture/view/timage.h"
#include "platform/anchors.h"
#include "platform/handlerguard.h"
#include "platform/nativepath.h"
#include "platform/outersize.h"
#include "platform/pngicon.h"
#include "platform/scrollbox.h"
#include "platform/toolbar.h"
#include "platform/tshape.h"
#include "scheme/schemeformats.h"
#include "scheme/schemereader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

// Globals shared with the other files: whether a picture is shown, the Tintora program's path, and
// the live window, which its destructor clears.
bool GrafikGeladen = false;
QString TintoraPfad;
TForm1 *Form1 = nullptr;

namespace {

// The client size the window opens at and the help panel is laid out for; the toolbar takes the
// top 33 px, which leaves 359 for the picture box.
constexpr int ClientWidth = 602;
constexpr int ClientHeight = 392;
constexpr QSize MinimumOuterSize(500, 380);

QFont DesignFont(bool bold = false)
{
    // Falls back to the desktop's sans-serif where the designed face is missing.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

// The picture-open dialog's pane shows a scheme file's swatches.
std::optional<SchemeSwatches> SchemeSwatchesOf(const QString &path)
{
    const SchemeFileKind kind = SchemeFileKindOf(path);
    if (kind == SchemeFileKind::None)
        return std::nullopt;
    const OpenedScheme scheme =
        kind == SchemeFileKind::Palette ? ReadPaletteScheme(path) : ReadGimpPaletteScheme(path);
    SchemeSwatches swatches;
    // Sixteen slots are copied, and those without a colour stay unset in the swatches.
    for (int n = 0; n < 16; ++n) {
        if (scheme.colours[n])
            swatches[n] = ToQColor(*scheme.colours[n]).rgb();
    }
    return swatches;
}

// The scheme files as entries of their own at the end, and in the first entry, which
// lists everything the dialog opens.
QString WithSchemeFiles(const QString &filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    const QString patterns = QStringLiteral(";*.tno;*.gpl");
    // Given "Bilder (*.png;*.jpg)|*.png;*.jpg|PNG|*.png", the first description becomes "Bilder
    // (*.png;*.jpg;*.tno;*.gpl)" and its pattern "*.png;*.jpg;*.tno;*.gpl"; a first description
    // without a closing parenthesis is left alone, and only the two entries at the end are added.
    if (parts.size() >= 2 && parts[0].endsWith(QLatin1Char(')'))) {
        parts[0].insert(parts[0].size() - 1, patterns);
        parts[1] += patterns;
    }
    return parts.join(QLatin1Char('|')) +
           QStringLiteral("|Tintora Farbschema (*.tno)|*.tno|GIMP-Palette (*.gpl)|*.gpl");
}

} // namespace

TForm1::TForm1(const FormServices &services, QWidget *parent) : QWidget(parent), services_(services)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Korvalin Tintora Picker Version " IMGPICKER_VERSION));
    setWindowIcon(PngIcon(QStringLiteral(":/icons/imgpicker.png")));
    setFont(DesignFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(palette);
    setAutoFillBackground(true);
    resize(ClientWidth, ClientHeight);
    move(220, 108);
    SetMinimumOuterSize(this, MinimumOuterSize);
    setAcceptDrops(true);

    Board = new SwatchBoard(this);
    // The colour information follows every change of the scheme, whatever made it.
    connect(Board, &SwatchBoard::Changed, this, &TForm1::SchemeChanged);
    CreateControls();
    // Installed application-wide so key presses are seen at the window handle before any control;
    // the destructor removes it again.
    qApp->installEventFilter(this);
    // FormCreate needs the controls built above: ReadSettings hands the sample settings to Image1,
    // and BuildBoard raises the scroll box, toolbar and panel above the board.
    Run(&TForm1::FormCreate);
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // Another window may have taken the global meanwhile, so it is cleared only while it still
    // names this one.
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateControls()
{
    // Handed to Board->Build in BuildBoard; it stays hidden itself.
    Shape1 = new TShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(384, 203, 60, 60);
    Shape1->SetBrushColor(clBtnFace);
    Shape1->SetPenStyle(psDot, 1);
    Shape1->hide();
    SetAnchors(Shape1, akTop | akRight);

    Label1 = new QLabel(QStringLiteral("[ Keine Grafik geladen ]"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(DesignFont(true));
    Label1->setGeometry(408, 132, 136, 13);
    // Where the desktop's font is wider than the designed one, the label grows about
    // its centre instead of clipping its text.
    const QSize needed = Label1->sizeHint();
    // If the desktop font needs 160 × 15 px, w is 160 and the label moves 12 px left to x 396,
    // keeping its centre at 476.
    if (needed.width() > 136 || needed.height() > 13) {
        const int w = std::max(136, needed.width());
        Label1->setGeometry(408 - (w - 136) / 2, 132, w, std::max(13, needed.height()));
    }
    SetAnchors(Label1, akTop | akRight);

    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(0, 33, 348, 359);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The image keeps the size it is given instead of being stretched to the viewport.
    ScrollBox1->setWidgetResizable(false);
    QPalette workspace = ScrollBox1->viewport()->palette();
    workspace.setColor(QPalette::Window, ToQColor(clAppWorkSpace));
    ScrollBox1->viewport()->setPalette(workspace);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    // StrongFocus lets ShowPicture give the box the keyboard focus.
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    SetAnchors(ScrollBox1, akLeft | akTop | akRight | akBottom);
    connect(ScrollBox1, &TScrollBox::MouseWheelDown, this,
            [this] { Run(&TForm1::ScrollBox1MouseWheelDown); });
    connect(ScrollBox1, &TScrollBox::MouseWheelUp, this,
            [this] { Run(&TForm1::ScrollBox1MouseWheelUp); });

    Image1 = new TImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 121, 77);
    ScrollBox1->setWidget(Image1);
    // Around and before a picture the box's workspace colour shows through.
    Image1->setAutoFillBackground(false);
    connect(Image1, &TImage::mouseMoved, this,
            [this](int x, int y) { RunHandler(dialogs(), [&] { Image1MouseMove(x, y); }); });
    connect(Image1, &TImage::mousePressed, this,
            [this](int x, int y) { RunHandler(dialogs(), [&] { Image1MouseDown(x, y); }); });

    Navigator1 = new PictureNavigator(ScrollBox1, Image1, this);
    connect(ScrollBox1, &TScrollBox::MouseWheelZoom, this, [this](int steps, QPointF at) {
        // Zooming is ignored while only the blank picture shows.
        if (GrafikGeladen)
            Navigator1->zoomAt(steps, at);
    });
    connect(ScrollBox1, &TScrollBox::MouseWheelSideways, Navigator1,
            &PictureNavigator::scrollSideways);

    CreateToolBar();
    // With helpPanelLater the panel is built after the first paint rather than before it;
    // EnsureHelpPanel also builds it on demand if the help button is pressed first.
    if (services_.helpPanelLater)
        AfterFirstPaint::Run(this, [this] { EnsureHelpPanel(); });
    else
        CreateHelpPanel();

    OpenPictureDialog1.Filter = PictureOpenFilter();
    OpenPictureDialog1.MakePreview = [](QWidget *parent) -> FilePreview * {
        return new PicturePreviewPane(parent, SchemeSwatchesOf);
    };
    // The .tno palette entry comes first, ahead of the exporters' own entries.
    dlSave.Filter = QStringLiteral("Tintora Farbschema|*.tno") + ExportFilterEntries();
    dlSave.DefaultExt = QStringLiteral("tno");
    dlSave.ConfirmOverwrite = EntryReplacesFile;
    // Runs once only: running it again would insert the scheme patterns a second time.
    OpenPictureDialog1.Filter = WithSchemeFiles(OpenPictureDialog1.Filter);

    // Tab goes from the picture box to the toolbar and, once the panel exists, on to it;
    // EnsureHelpPanel adds that last link for a panel built later.
    setTabOrder(ScrollBox1, ToolBar1);
    if (Panel1)
        setTabOrder(ToolBar1, Panel1);
}

void TForm1::CreateToolBar()
{
    // Icons 0 to 5 are loaded by number; ImageList1.value gives an empty icon for an index with no
    // entry.
    for (int i = 0; i < 6; ++i)
        ImageList1 << PngIcon(QStringLiteral(":/icons/%1.png").arg(i));

    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setGeometry(0, 0, ClientWidth, 33);
    SetAnchors(ToolBar1, akLeft | akTop | akRight);

    // Each button runs its handler through Run, so its errors are reported like those of any other
    // handler.
    auto button = [this](const char *name, const char *hint, int icon, void (TForm1::*handler)()) {
        QToolButton *b = ToolBar1->AddButton(QString::fromLatin1(name), QString::fromUtf8(hint),
                                             ImageList1.value(icon));
        connect(b, &QToolButton::clicked, this, [this, handler] { Run(handler); });
        return b;
    };
    ToolButton1 = button("ToolButton1", "Grafik laden", 3, &TForm1::ToolButton1Click);
    ToolButton4 = ToolBar1->AddSeparator(QStringLiteral("ToolButton4"));
    ToolButton2 = button("ToolButton2", "Farbschema speichern", 4, &TForm1::ToolButton2Click);
    ToolButton3 = ToolBar1->AddSeparator(QStringLiteral("ToolButton3"));
    ToolButton5 =
        button("ToolButton5", "Farbschema in Tintora anzeigen", 0, &TForm1::ToolButton5Click);
    ToolButton6 = ToolBar1->AddSeparator(QStringLiteral("ToolButton6"));
    ToolButton9 = button("ToolButton9", "", 5, &TForm1::ToolButton9Click);
    // No hint by design; a screen reader still needs a name, the one the help text uses.
    ToolButton9->setAccessibleName(QStringLiteral("Farbschema sortieren"));
    ToolButton10 = ToolBar1->AddSeparator(QStringLiteral("ToolButton10"));
    ToolButton8 = button("ToolButton8", "Hilfe", 2, &TForm1::ToolButton8Click);
    ToolButton7 = button("ToolButton7", "Beenden", 1, &TForm1::ToolButton7Click);
}

void TForm1::FormCreate()
{
    // Qt paints every widget off-screen first, so the window is double-buffered already;
    // the preview's colours change on every pointer move without flicker.
    Form1 = this;
    Marke = 1;
    ReadSettings();
    BuildBoard();
}

void TForm1::ToolButton7Click()
{
    close();
}

void TForm1::Run(void (TForm1::*handler)())
{
    RunHandler(dialogs(), [this, handler] { (this->*handler)(); });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the window before any of its controls, and each key exactly once, so the
    // window's key handler sees them all ahead of the control that has the focus; the
    // program's added keys are handled after it.
    if (event->type() == QEvent::KeyPress && watched == windowHandle()) {
        auto *key = static_cast<QKeyEvent *>(event);
        RunHandler(dialogs(), [&] { FormKeyDown(key->key()); });
        // Escape also cancels a picture load in progress, on top of whatever FormKeyDown did with
        // it.
        if (key->key() == Qt::Key_Escape)
            CancelPictureLoad();
        // Returning false even for a handled key lets it go on to the focused control as well.
        if (SchemeKeyDown(*key))
            return false;
        if (SampleKeyDown(*key))
            return false;
        // Copy is left to the help text while it has the focus, so text selected there copies as
        // text.
        if (key->matches(QKeySequence::Paste))
            Run(&TForm1::PasteFromClipboard);
        else if (key->matches(QKeySequence::Copy) && QApplication::focusWidget() != Memo1)
            Run(&TForm1::CopyMarkedColour);
        // Navigator keys apply only while a picture is shown, and only after the paste and copy
        // checks.
        if (GrafikGeladen)
            Navigator1->handleKey(key->key(), key->modifiers());
    } else if (event->type() == QEvent::ToolTip && watched->parent() == this) {
        const QString hint = HintAt(static_cast<QWidget *>(watched));
        if (!hint.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), hint,
                               static_cast<QWidget *>(watched));
            // True keeps the default tooltip handling from replacing the hint just shown.
            return true;
        }
    }
    return false;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A failed settings write is reported, but the window closes all the same.
    Run(&TForm1::FormClose);
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a single local file is accepted; several files or a remote address leave the drop
    // refused.
    if (urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QString file = LocalPathOfUrl(event->mimeData()->urls().value(0));
    event->acceptProposedAction();
    RunHandler(dialogs(), [&] { OpenPictureFile(file); });
}
