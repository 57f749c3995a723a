#pragma once

#include <QIcon>
#include <QString>

// An icon from a PNG among the program's resources. Qt's own icon loading asks every
// installed image plugin whether it reads the file, which loads them all (and the TIFF,
// WebP and MNG libraries behind them) at start-up; the toolbar needs none of them.
QIcon PngIcon(const QString &path);
