#pragma once

class BmpSource;
class QImage;
struct BmpHeader;

// Decodes uncompressed rows into image, which has the format the decoder chose for the
// header. Rows the file does not reach, and the rest of a row it ends in, read as if
// their bytes were zero: palette entry 0, or black.
void DecodePlainRows(BmpSource &source, const BmpHeader &header, QImage &image);
