#include "platform/dialogs.h"

#include "platform/filepreview.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QString &Title()
{
    static QString title;
    return title;
}

// "GIMP-Palette (*.gpl)" gives "gpl".
QString FirstSuffix(const QString &nameFilter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(nameFilter).captured(1);
}

} // namespace

QString ApplicationTitle()
{
    return Title();
}
void SetApplicationTitle(const QString &title)
{
    Title() = title;
}

QStringList QtNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses, and only space separates them.
        static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)$"));
        text.remove(trailing);
        result << QStringLiteral("%1 (%2)").arg(text, patterns);
    }
    return result;
}

void QtDialogs::ShowMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool QtDialogs::Confirm(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigung"), text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void QtDialogs::ShowError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

namespace {

// The pane follows the file under the cursor, starting with the remembered one.
void AddPreviewPane(QFileDialog &dialog, FilePreview *pane, const QString &selected)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (grid)
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    else
        dialog.layout()->addWidget(pane);
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane, &FilePreview::ShowFile);
    // In another folder nothing is selected yet, so nothing of the last one stays shown.
    QObject::connect(&dialog, &QFileDialog::directoryEntered, pane,
                     [pane] { pane->ShowFile(QString()); });
    if (QFileInfo(selected).isFile())
        pane->ShowFile(selected);
}

} // namespace

std::optional<QString> QtDialogs::RunFileDialog(const FileDialogRequest &request)
{
    const std::unique_ptr<QFileDialog> dialog =
        CreateFileDialog(request, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    chosenFilter_ = int(QtNameFilters(request.filter).indexOf(dialog->selectedNameFilter())) + 1;
    if (chosenFilter_ < 1)
        chosenFilter_ = 1;
    return dialog->selectedFiles().constFirst();
}

std::unique_ptr<QFileDialog> CreateFileDialog(const FileDialogRequest &request, QWidget *parent)
{
    auto owned = std::make_unique<QFileDialog>(parent);
    QFileDialog &dialog = *owned;
    dialog.setAcceptMode(request.kind == FileDialogRequest::Save ? QFileDialog::AcceptSave
                                                                 : QFileDialog::AcceptOpen);
    // A typed name need not exist: opening it reports why it cannot be read.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Saving over an existing palette updates it in place, so no overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.filter.isEmpty())
        dialog.setNameFilters(QtNameFilters(request.filter));
    if (request.confirmOverwrite) {
        // Entries that replace a whole file get Qt's own question; it follows the entry as
        // the user changes it, which only Qt's dialog lets us do while it is open.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const QStringList entries = dialog.nameFilters();
        const auto follow = [&dialog, entries,
                             confirm = request.confirmOverwrite](const QString &entry) {
            const int index = int(entries.indexOf(entry)) + 1;
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirm(index < 1 ? 1 : index));
        };
        follow(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    }
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    // A name typed without a suffix gets that of the entry chosen, not always the first.
    if (!request.defaultExt.isEmpty())
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString &entry) { dialog.setDefaultSuffix(FirstSuffix(entry)); });

    // Qt's own dialog, not the desktop's, because only it can hold a pane of ours.
    if (request.makePreview)
        dialog.setOption(QFileDialog::DontUseNativeDialog);

    const QFileInfo remembered(request.fileName);
    QString selected;
    if (!request.fileName.isEmpty() && remembered.path() != QLatin1String(".")) {
        dialog.setDirectory(remembered.absolutePath());
        dialog.selectFile(remembered.fileName());
        selected = remembered.absoluteFilePath();
    } else {
        if (!request.initialDir.isEmpty())
            dialog.setDirectory(request.initialDir);
        if (!request.fileName.isEmpty()) {
            dialog.selectFile(request.fileName);
            selected = dialog.directory().absoluteFilePath(request.fileName);
        }
    }

    if (request.makePreview)
        AddPreviewPane(dialog, request.makePreview(&dialog), selected);
    return owned;
}

bool TFileDialog::Execute(Dialogs &dialogs)
{
    FileDialogRequest request{kind_,      Filter,      InitialDir,      FileName,
                              DefaultExt, MakePreview, ConfirmOverwrite};
    const std::optional<QString> chosen = dialogs.RunFileDialog(request);
    if (!chosen)
        return false;
    FileName = *chosen;
    FilterIndex = dialogs.ChosenFilterIndex();
    return true;
}
