#pragma once

#include "main/form/tform1.h"

#include <QImage>
#include <QTemporaryDir>

// What the benchmarks share: a window whose dialogs answer nothing and whose settings
// stay in a temporary folder, and a synthetic picture with some grain.
namespace bench {

class NoDialogs : public Dialogs {
public:
    void ShowMessage(const QString &) override {}
    bool Confirm(const QString &) override { return false; }
    void ShowError(const QString &) override {}
    std::optional<QString> RunFileDialog(const FileDialogRequest &) override { return {}; }
};

struct FormWorld {
    FormWorld()
    {
        services.dialogs = &dialogs;
        services.settingsPath = dir.filePath(QStringLiteral("tintorapicker.ini"));
        services.startProgram = [](const QString &, const QString &) { return false; };
    }

    QTemporaryDir dir;
    NoDialogs dialogs;
    FormServices services;
};

// Every byte varies along rows and columns, so no repaint or cache gets a free ride from
// flat colour; an 8-bit picture gets a grey table.
inline QImage GrainyPicture(QSize size, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(size, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table << qRgb(i, i, i);
        image.setColorTable(table);
    }
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
            line[i] = uchar(i * 7 + y * 3);
    }
    return image;
}

} // namespace bench
