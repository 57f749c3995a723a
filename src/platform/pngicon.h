#pragma once

#include <QIcon>
#include <QString>

// An icon from a PNG among the program's resources. Qt's own image reading looks through
// every installed image plugin first, even for a PNG it reads itself, which costs a
// noticeable part of the start-up; libpng, which Qt loads anyway, reads the icons alone.
QIcon PngIcon(const QString &path);
