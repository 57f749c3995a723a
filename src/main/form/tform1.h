#pragma once

#include "board/schemehistory.h"
#include "board/swatchboard.h"
#include "platform/dialogs.h"
#include "platform/tcolor.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ColourInfoWindow;
class PictureNavigator;
class PictureLoadTask;
class ExtractionTask;
class TImage;
class TIniFile;
class TScrollBox;
class TShape;
class TToolBar;
struct ClipboardContent;

// Program-wide state, alive for the whole run.
extern bool GrafikGeladen;  // a picture has been loaded; never reset
extern QString TintoraPfad; // the colour-scheme editor's executable, empty until given

// What the window needs from the world outside it; tests put their own in.
struct FormServices {
    Dialogs *dialogs = nullptr;
    QString settingsPath;
    std::function<bool(const QString &program, const QString &argument)> startProgram;
    // The help panel is hidden at start, and laying out its text takes a good part of the
    // time to the window's first sight: the program builds it once the window has been
    // drawn, or when it is first asked for; tests have it at once.
    bool helpPanelLater = false;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const FormServices &services, QWidget *parent = nullptr);
    ~TForm1() override;

    // Handlers, named after control and event.
    void FormCreate();
    void FormClose();
    void FormKeyDown(int key);
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton5Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void Button1Click();
    void ScrollBox1MouseWheelDown();
    void ScrollBox1MouseWheelUp();
    void Image1MouseMove(int X, int Y);
    void Image1MouseDown(int X, int Y);
    void FarbschemaClick(TShape *sender);

    // The program's own routines.
    void Markierung();
    void Markierung2();
    void PaletteSpeichern(const QString &FileName);
    void PaletteSpeichern(TIniFile &ini);

    // Controls of the window definition.
    TShape *Shape1 = nullptr;
    QLabel *Label1 = nullptr;
    TScrollBox *ScrollBox1 = nullptr;
    TImage *Image1 = nullptr;
    TToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QWidget *ToolButton4 = nullptr;
    QToolButton *ToolButton2 = nullptr;
    QWidget *ToolButton3 = nullptr;
    QToolButton *ToolButton5 = nullptr;
    QWidget *ToolButton6 = nullptr;
    QToolButton *ToolButton9 = nullptr;
    QWidget *ToolButton10 = nullptr;
    QToolButton *ToolButton8 = nullptr;
    QToolButton *ToolButton7 = nullptr;
    QWidget *Panel1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;
    TFileDialog OpenPictureDialog1{FileDialogRequest::Open};
    QList<QIcon> ImageList1;
    TFileDialog dlSave{FileDialogRequest::Save};
    TFileDialog OpenDialog1{FileDialogRequest::Open};

    // What users of colour pickers expect beyond the design.
    void OpenPictureFile(const QString &fileName); // dropped, or named at start
    void PasteFromClipboard();                     // Ctrl+V: a colour as text, else a picture
    void ScreenPicture();                          // Ctrl+B, --screen: the desktop as picture
    void CopyMarkedColour();                       // Ctrl+C
    void CancelPictureLoad();                      // Escape while a picture loads
    QString HintAt(const QWidget *control) const;  // "#RRGGBB" and R, G, B over a colour
    PictureNavigator *Navigator1 = nullptr;        // zoom keys, Ctrl+wheel, Shift+wheel
    bool SampleKeyDown(const QKeyEvent &key);      // Alt+Plus, Alt+Minus, Alt+M: the sample area

    // Schemes that travel: other palette formats, reopening, undo, the clipboard.
    bool ExportScheme(const QString &fileName, int filterIndex); // false: a palette file
    bool OpenSchemeFile(const QString &fileName); // false: no scheme file, open it as a picture
    void PickColour(TColor c);                    // a pick of c into the marked slot
    bool SchemeKeyDown(const QKeyEvent &key);     // true when the key was one of these
    void UndoStep();                              // Ctrl+Z
    void RedoStep();                              // Ctrl+Y, Ctrl+Shift+Z
    void CopyScheme();                            // Ctrl+Shift+C
    void ExtractScheme();                         // Ctrl+E: empty slots from the whole picture
    void ExtractVisibleScheme(); // Ctrl+Shift+E: from the part seen in the picture box
    void FillEmptySlots(const QList<TColor> &colours);
    ExtractionTask *Extraction1 = nullptr;
    SchemeHistory History;
    void ShowColourInfo();     // Ctrl+I: the "Farbinfo" window
    void SchemeChanged();      // after every change of the board: the window follows it
    bool SchemeOpened = false; // saving and the hand-off then need no picture

    // A board element by layer (1 frame, 2 colour face, 3 cover) and number (1-16, 17 preview).
    TShape *Element(int layer, int number) const { return Board->Element(layer, number); }
    SwatchBoard *Board = nullptr;

    Dialogs &dialogs() const { return *services_.dialogs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void CreateControls();
    void CreateToolBar();
    void CreateHelpPanel();
    void EnsureHelpPanel();
    void BuildBoard();
    void ReadSettings();
    void ReadSampleSettings(const TIniFile &ini, const QString &section);
    void WriteSampleSettings(TIniFile &ini, const QString &section);
    void Run(void (TForm1::*handler)());
    void ShowPicture(QImage picture);
    void PastePicture(const ClipboardContent &content);
    void LoadAndShowPicture(const QString &fileName);
    bool PictureLoading() const;
    PictureLoadTask *PictureLoad();
    void ShowScreenSpot(QPoint spot);
    void StartExtraction(QRect area);

    FormServices services_;
    PictureLoadTask *pictureLoad_ = nullptr;
    bool screenGrabbing_ = false;
    ColourInfoWindow *colourInfo_ = nullptr; // made on first use
    QRect colourInfoPlacement_;              // from the settings file, until it is made
};

extern TForm1 *Form1;
