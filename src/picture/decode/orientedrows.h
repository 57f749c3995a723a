#pragma once

#include <QtGlobal>

// Where a decoder's rows go in a picture that EXIF mirrors or stands upright. Rows that keep
// being rows (orientations 1 to 4) are written straight into the row they end up in; rows that
// become columns (5 to 8) wait in a band, which is then laid into the picture. Plain data and
// functions that never throw, so that a decoder may call them between libjpeg's calls.
struct OrientedRows {
    unsigned char *pixels; // the picture as it is shown
    qsizetype bytesPerLine;
    int width; // of the picture as stored, as its rows come
    int height;
    int orientation; // as EXIF records it, 1 to 8
    int pixelBytes;  // 1, 3 or 4
    // Rows waiting to become columns, and room to gather them; null for orientations 1 to 4.
    unsigned char *band;
    qsizetype bandBytesPerLine;
    int bandRows;
    unsigned char *runs;
};

// The most rows a band holds.
constexpr int kMaxBandRows = 256;

inline bool RowsBecomeColumns(int orientation)
{
    return orientation >= 5;
}

// Each row is final where it is first written, top to bottom: kept or mirrored in place.
inline bool RowsFinalFromTop(int orientation)
{
    return orientation == 1 || orientation == 2;
}

// Rows of a band for a stored picture of `height` rows of `rowBytes` bytes, and the bytes the
// band and its gathering room take.
int BandRowsFor(qsizetype rowBytes, int height);
qint64 BandBytesFor(int bandRows, qsizetype rowBytes, int pixelBytes);

// Where the decoder writes stored row `y`, the `index`th of the rows it asks for at once.
unsigned char *RowTarget(const OrientedRows &rows, int y, int index);

// Puts stored rows first..first+count-1, just decoded, where the orientation wants them.
void PlaceRows(const OrientedRows &rows, int first, int count);
