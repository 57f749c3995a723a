#pragma once

#include "platform/tcolor.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// A scheme read back from a file: the colour of each filled slot, and what had to be
// left out because it was no colour.
struct OpenedScheme {
    std::array<std::optional<TColor>, 16> colours{};
    QList<int> skipped; // slot numbers of a palette file, line numbers of a GIMP palette
};

enum class SchemeFileKind { None, Palette, GimpPalette };

// Told by the name alone, so that every other file still opens as a picture.
SchemeFileKind SchemeFileKindOf(const QString &fileName);

// Both throw EImgError with the text the user sees when the file cannot be used at all.
OpenedScheme ReadPaletteScheme(const QString &path);
OpenedScheme ReadGimpPaletteScheme(const QString &path);
