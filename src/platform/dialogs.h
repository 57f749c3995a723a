#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FilePreview;
class QFileDialog;
class QWidget;

// What a file dialog is asked to show. Filters are written as "Text|*.a;*.b|Text|*.c".
struct FileDialogRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString filter;
    QString initialDir;
    QString fileName;
    QString defaultExt; // without the dot; a typed name without extension gets it
    // Makes the pane shown beside the file list, if the dialog has one.
    std::function<FilePreview *(QWidget *parent)> makePreview;
    // Save dialogs: whether a file chosen under an entry (1 = the first) is replaced
    // whole, so that an existing one is asked about first. Unset: never asked.
    std::function<bool(int filterIndex)> confirmOverwrite;
};

// Every modal box and file dialog goes through this interface, so tests can answer them
// without a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Plain message: no icon, OK, captioned with the application title.
    virtual void ShowMessage(const QString &text) = 0;
    // Confirmation: question icon, "&Ja" (default) and "&Nein"; Escape counts as No.
    virtual bool Confirm(const QString &text) = 0;
    // Error box: error icon, OK, captioned with the application title.
    virtual void ShowError(const QString &text) = 0;
    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<QString> RunFileDialog(const FileDialogRequest &request) = 0;
    // The filter entry (1 = the first) under which the last file dialog was confirmed.
    virtual int ChosenFilterIndex() const { return 1; }
};

// The real boxes and Qt's own file dialogs, owned by the active window.
class QtDialogs : public Dialogs {
public:
    void ShowMessage(const QString &text) override;
    bool Confirm(const QString &text) override;
    void ShowError(const QString &text) override;
    std::optional<QString> RunFileDialog(const FileDialogRequest &request) override;
    int ChosenFilterIndex() const override { return chosenFilter_; }

private:
    int chosenFilter_ = 1;
};

// The Qt file dialog QtDialogs runs for a request, set up but not yet shown.
std::unique_ptr<QFileDialog> CreateFileDialog(const FileDialogRequest &request,
                                              QWidget *parent = nullptr);

// A file dialog that keeps its settings and the last chosen file name between runs.
class TFileDialog {
public:
    explicit TFileDialog(FileDialogRequest::Kind kind) : kind_(kind) {}

    // Shows the dialog; on confirmation FileName holds the chosen file's full path.
    bool Execute(Dialogs &dialogs);

    QString Filter;
    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    std::function<FilePreview *(QWidget *parent)> MakePreview;
    std::function<bool(int filterIndex)> ConfirmOverwrite;
    int FilterIndex = 1; // the entry the last confirmed file was chosen under

private:
    FileDialogRequest::Kind kind_;
};

// "Text|*.a;*.b" as Qt's name filters, "Text (*.a *.b)".
QStringList QtNameFilters(const QString &filter);

// The application title that captions every box.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);
