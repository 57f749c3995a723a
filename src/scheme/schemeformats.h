#pragma once

#include <QString>

class SchemeExporter;

// The save dialog's entries after its first, "Tintora Farbschema|*.tno", in the
// platform's filter form: "|Text (*.gpl)|*.gpl|...".
QString ExportFilterEntries();

// Which exporter writes a file chosen in the save dialog: the one its typed suffix
// names, else the one of the chosen entry (1 = the first). None for a palette file.
const SchemeExporter *ExporterFor(const QString &fileName, int filterIndex);
