#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QString &Title()
{
    static QString title;
    return title;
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

std::optional<QString> QtDialogs::RunFileDialog(const FileDialogRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(request.kind == FileDialogRequest::Save ? QFileDialog::AcceptSave
                                                                 : QFileDialog::AcceptOpen);
    // A typed name need not exist: opening it reports why it cannot be read.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Saving over an existing palette updates it in place, so no overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.filter.isEmpty())
        dialog.setNameFilters(QtNameFilters(request.filter));
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);

    const QFileInfo remembered(request.fileName);
    if (!request.fileName.isEmpty() && remembered.path() != QLatin1String(".")) {
        dialog.setDirectory(remembered.absolutePath());
        dialog.selectFile(remembered.fileName());
    } else {
        if (!request.initialDir.isEmpty())
            dialog.setDirectory(request.initialDir);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool TFileDialog::Execute(Dialogs &dialogs)
{
    FileDialogRequest request{kind_, Filter, InitialDir, FileName, DefaultExt};
    const std::optional<QString> chosen = dialogs.RunFileDialog(request);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}
