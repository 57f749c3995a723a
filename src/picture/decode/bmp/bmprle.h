#pragma once

class BmpSource;
class QImage;
struct BmpHeader;

// Decodes run-length coded rows (4, 8 or 24 bits) into image, whose pixels must all be
// zero already: whatever the data skips with deltas or early ends keeps palette entry 0,
// or black for 24-bit pictures. Runs that spill past the right edge are cut there, and
// data that ends early simply ends the picture.
void DecodeRleRows(BmpSource &source, const BmpHeader &header, QImage &image);
