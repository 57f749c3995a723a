/*
 * Builds a window of three read-only tables about a colour scheme and refills them whenever
 * SetScheme gets a scheme that differs. SetScheme resolves system colour references, skips all
 * work when the resolved list equals the last one shown, and otherwise rebuilds the values,
 * contrast and vision tables in turn, each keeping the user's current cell. Every cell carries its
 * shown text, a copy text under kCopyRole and an accessible text. Clicks, activation and Ctrl+C,
 * the last caught by an event filter on each table, all end in CopyCell, which puts the copy text
 * on the clipboard and reports it in the status line.
 */
#include "scheme/info/colourinfowindow.h"

#include "scheme/info/colournotation.h"
#include "scheme/info/colourvision.h"
#include "scheme/info/contrastratio.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Qt::UserRole itself holds the contrast level in FillContrast, so the copy text takes the next
// role.
constexpr int kCopyRole = Qt::UserRole + 1;
constexpr QSize kDefaultSize(900, 380);
constexpr int kSwatchWidth = 60;
constexpr QSize kMinimumSize(320, 200);

QString SlotName(int slot)
{
    return QStringLiteral("Farbe %1").arg(slot);
}

QString HexText(TColor colour)
{
    return ColourNotation(colour).Text(NotationKind::Hex);
}

// A cell that shows a value and copies copyText; screen readers read accessibleText.
QTableWidgetItem *Cell(const QString &text, const QString &copyText, const QString &accessibleText)
{
    auto *item = new QTableWidgetItem(text);
    // Enabled and selectable but never editable, so a click selects the cell and fires the
    // copying.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(kCopyRole, copyText);
    item->setData(Qt::AccessibleTextRole, accessibleText);
    return item;
}

// A cell filled with the colour, its text in black or white, whichever stands out more.
QTableWidgetItem *Swatch(TColor colour, const QString &text, const QString &accessibleText)
{
    QTableWidgetItem *item = Cell(text, HexText(colour), accessibleText);
    item->setBackground(ToQColor(colour));
    // A colour counts as dark when white stands out from it more than black does; on a tie the
    // text is black.
    const bool dark =
        ContrastRatio(colour, clWhite).Value() > ContrastRatio(colour, clBlack).Value();
    item->setForeground(dark ? Qt::white : Qt::black);
    item->setTextAlignment(Qt::AlignCenter);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    return item;
}

QTableWidgetItem *Heading(const QString &text, std::optional<TColor> colour = std::nullopt)
{
    auto *item = new QTableWidgetItem(text);
    if (colour) {
        // Framed, so that white shows on a white header.
        QPixmap sample(12, 12);
        sample.fill(Qt::darkGray);
        QPainter painter(&sample);
        // The colour covers the inner 10×10 square, leaving a one-pixel dark grey frame around it.
        painter.fillRect(1, 1, 10, 10, ToQColor(*colour));
        item->setIcon(sample);
    }
    return item;
}

QTableWidget *Table(const QString &name, const QString &accessibleName)
{
    auto *table = new QTableWidget;
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setTabKeyNavigation(false); // Tab leaves the table, arrows move inside it
    table->setWordWrap(false);
    return table;
}

QWidget *Page(QTableWidget *table, const QString &note)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(table);
    auto *label = new QLabel(note);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

// The table refills on every change of the board; the cell the user stood on stays
// current, so keyboard users keep their place.
class KeepCurrentCell {
public:
    // Records the current cell on construction; the destructor puts it back after the refill,
    // clamped to the new size, e.g. row 5 in a table refilled with 3 rows becomes row 2.
    explicit KeepCurrentCell(QTableWidget *table)
        : table_(table), row_(table->currentRow()), column_(table->currentColumn())
    {}
    ~KeepCurrentCell()
    {
        // Nothing is restored when no cell was current (row or column −1) or the refilled table
        // has no rows or columns.
        if (row_ >= 0 && column_ >= 0 && table_->rowCount() > 0 && table_->columnCount() > 0)
            table_->setCurrentCell(std::min(row_, table_->rowCount() - 1),
                                   std::min(column_, table_->columnCount() - 1));
    }
    KeepCurrentCell(const KeepCurrentCell &) = delete;
    KeepCurrentCell &operator=(const KeepCurrentCell &) = delete;

private:
    QTableWidget *table_;
    int row_;
    int column_;
};

QString PairsText(const QList<std::pair<int, int>> &pairs)
{
    QStringList parts;
    for (const auto &[a, b] : pairs)
        parts << QStringLiteral("%1 und %2").arg(a).arg(b);
    // e.g. pairs (1, 3) and (2, 5) give "1 und 3, 2 und 5"; no pair gives "keine".
    return parts.isEmpty() ? QStringLiteral("keine") : parts.join(QStringLiteral(", "));
}

} // namespace

ColourInfoWindow::ColourInfoWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Farbinfo"));
    setWindowTitle(QStringLiteral("Farbinfo"));
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);

    values_ = Table(QStringLiteral("FarbinfoWerte"), QStringLiteral("Farbwerte"));
    contrast_ = Table(QStringLiteral("FarbinfoKontrast"), QStringLiteral("Kontrast"));
    vision_ = Table(QStringLiteral("FarbinfoFarbsehen"), QStringLiteral("Farbsehen"));

    tabs_ = new QTabWidget;
    tabs_->addTab(Page(values_, QStringLiteral("Ein Klick, die Eingabetaste oder Strg+C kopiert "
                                               "einen Wert als Text. Gerundet auf eine "
                                               "Nachkommastelle (hsl, HSV, CMYK), zwei "
                                               "(CIELAB; oklch: L und Farbton) oder vier "
                                               "(oklch: Chroma). CMYK ist die einfache "
                                               "Umrechnung ohne Farbprofil.")),
                  QStringLiteral("&Werte"));
    tabs_->addTab(Page(contrast_, QStringLiteral("Kontrastverhältnis nach WCAG 2.x, Zeile zu "
                                                 "Spalte: AAA ab 7:1, AA ab 4,5:1, AA groß "
                                                 "(großer Text) ab 3:1, darunter –.")),
                  QStringLiteral("&Kontrast"));
    tabs_->addTab(
        Page(vision_,
             QStringLiteral("Simulation nach Machado, Oliveira und Fernandes (2009) bei voller "
                            "Ausprägung. ≈ kennzeichnet Farben, die schwer zu unterscheiden "
                            "sind (Abstand ΔE in Oklab unter 0,05).")),
        QStringLiteral("&Farbsehen"));

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("FarbinfoStatus"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(status_);

    // All three tables get the same wiring: the window filters their key presses, and a click or
    // an activation copies the cell.
    for (QTableWidget *table : {values_, contrast_, vision_}) {
        table->installEventFilter(this);
        connect(table, &QTableWidget::itemClicked, this, &ColourInfoWindow::CopyCell);
        connect(table, &QTableWidget::itemActivated, this, &ColourInfoWindow::CopyCell);
    }
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // scheme_ starts without a value, so this first call is never skipped: it fills the fixed
    // parts, the headers and white and black, and shows the empty-scheme status.
    SetScheme({});
}

void ColourInfoWindow::SetScheme(const QList<std::optional<TColor>> &scheme)
{
    QList<std::optional<TColor>> plain;
    // References are resolved before comparing, so the comparison and all three tables work on
    // plain RGB values.
    for (const std::optional<TColor> &c : scheme)
        plain << (c ? std::optional(ColorToRGB(*c)) : std::nullopt);
    // Choosing a slot counts as a change of the board too; the tables stay as they are.
    if (plain == scheme_)
        return;
    // An unchanged scheme returns above, which also leaves the status line, such as a "Kopiert:"
    // message, as it was.
    scheme_ = plain;
    FillValues(plain);
    FillContrast(plain);
    FillVision(plain);
    const bool empty =
        std::none_of(plain.begin(), plain.end(), [](auto c) { return c.has_value(); });
    // Any change clears the status line, so an earlier copy message disappears with the old
    // tables.
    status_->setText(empty ? QStringLiteral("Im Farbschema ist noch keine Farbe.") : QString());
}

void ColourInfoWindow::FillValues(const QList<std::optional<TColor>> &scheme)
{
    // The guard is built before clear() so it records the cell in the old contents, and its
    // destructor restores it only after the columns are resized at the end.
    const KeepCurrentCell keep(values_);
    values_->clear();
    // clear() removes items and headers but keeps the row count; rows must be dropped too because
    // they are inserted one by one below.
    values_->setRowCount(0);
    values_->setColumnCount(1 + int(ColourNotation::kKinds.size()));
    values_->setHorizontalHeaderItem(0, Heading(QStringLiteral("Farbfeld")));
    for (int k = 0; k < int(ColourNotation::kKinds.size()); ++k)
        values_->setHorizontalHeaderItem(
            1 + k, Heading(ColourNotation::Heading(ColourNotation::kKinds[k])));
    // Only filled slots get a row, but headers keep the slot number; e.g. with slots 1 and 3
    // filled the rows are "Farbe 1" and "Farbe 3".
    for (int slot = 1; slot <= scheme.size(); ++slot) {
        const std::optional<TColor> colour = scheme[slot - 1];
        if (!colour)
            continue;
        const int row = values_->rowCount();
        values_->insertRow(row);
        values_->setVerticalHeaderItem(row, Heading(SlotName(slot)));
        const ColourNotation notation(*colour);
        // The swatch shows no text; it copies the hex value and is read out as slot and hex.
        values_->setItem(row, 0,
                         Swatch(*colour, QString(),
                                QStringLiteral("%1: %2").arg(SlotName(slot), HexText(*colour))));
        for (int k = 0; k < int(ColourNotation::kKinds.size()); ++k) {
            const NotationKind kind = ColourNotation::kKinds[k];
            const QString text = notation.Text(kind);
            values_->setItem(row, 1 + k,
                             Cell(text, text,
                                  QStringLiteral("%1, %2: %3")
                                      .arg(SlotName(slot), ColourNotation::Heading(kind), text)));
        }
    }
    values_->resizeColumnsToContents();
    // Having no text, the swatch column would shrink to almost nothing; it is kept at least 60
    // pixels wide.
    values_->setColumnWidth(0, std::max(values_->columnWidth(0), kSwatchWidth));
}

void ColourInfoWindow::FillContrast(const QList<std::optional<TColor>> &scheme)
{
    struct Entry {
        QString name;
        TColor colour;
    };
    // Filled slots in order, then white and black, so the table is square with n = filled + 2;
    // e.g. three colours give a 5×5 table.
    QList<Entry> entries;
    for (int slot = 1; slot <= scheme.size(); ++slot)
        if (scheme[slot - 1])
            entries.append({SlotName(slot), *scheme[slot - 1]});
    entries.append({QStringLiteral("Weiß"), clWhite});
    entries.append({QStringLiteral("Schwarz"), clBlack});

    const KeepCurrentCell keep(contrast_);
    contrast_->clear();
    const int n = int(entries.size());
    contrast_->setRowCount(n);
    contrast_->setColumnCount(n);
    for (int i = 0; i < n; ++i) {
        contrast_->setHorizontalHeaderItem(i, Heading(entries[i].name, entries[i].colour));
        contrast_->setVerticalHeaderItem(i, Heading(entries[i].name, entries[i].colour));
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const QString pair = QStringLiteral("%1 zu %2").arg(entries[i].name, entries[j].name);
            if (i == j) {
                // The diagonal shows a dash and has no copy text, so copying it does nothing.
                contrast_->setItem(i, j, Cell(QStringLiteral("–"), QString(), pair));
                continue;
            }
            const ContrastRatio ratio(entries[i].colour, entries[j].colour);
            const QString level = ContrastRatio::LevelText(ratio.Level());
            // The cell shows ratio and level but copies only the ratio; the accessible text says
            // "ungenügend" where the level is None.
            const QString text = ratio.Text() + QLatin1Char(' ') + level;
            QTableWidgetItem *cell =
                Cell(text, ratio.Text(),
                     QStringLiteral("%1: Kontrast %2, %3")
                         .arg(pair, ratio.Text(),
                              ratio.Level() == ContrastLevel::None ? QStringLiteral("ungenügend")
                                                                   : level));
            // The numeric level is stored with the cell under Qt::UserRole, beside its text.
            cell->setData(Qt::UserRole, int(ratio.Level()));
            contrast_->setItem(i, j, cell);
        }
    }
    contrast_->resizeColumnsToContents();
}

void ColourInfoWindow::FillVision(const QList<std::optional<TColor>> &scheme)
{
    QList<int> filled;
    for (int slot = 1; slot <= scheme.size(); ++slot)
        if (scheme[slot - 1])
            filled << slot;

    const KeepCurrentCell keep(vision_);
    vision_->clear();
    // Row 0 is normal vision and each further row one entry of ColourVision::kDeficiencies; the
    // columns are the filled slots plus a last column listing the hard pairs.
    vision_->setRowCount(1 + int(ColourVision::kDeficiencies.size()));
    vision_->setColumnCount(int(filled.size()) + 1);
    for (int c = 0; c < filled.size(); ++c)
        vision_->setHorizontalHeaderItem(c, Heading(SlotName(filled[c])));
    vision_->setHorizontalHeaderItem(int(filled.size()),
                                     Heading(QStringLiteral("Schwer zu unterscheiden")));

    for (int row = 0; row < vision_->rowCount(); ++row) {
        std::optional<ColourVision> vision;
        if (row > 0)
            vision.emplace(ColourVision::kDeficiencies[row - 1]);
        const QString seeing = vision ? vision->Name() : QStringLiteral("Normales Farbsehen");
        vision_->setVerticalHeaderItem(row, Heading(seeing));
        const QList<std::pair<int, int>> pairs =
            vision ? vision->HardPairs(scheme) : HardPairsAsSeen(scheme);
        for (int c = 0; c < filled.size(); ++c) {
            const int slot = filled[c];
            const TColor seen =
                vision ? vision->SimulatedColour(*scheme[slot - 1]) : *scheme[slot - 1];
            QStringList partners;
            // A slot's partners are the other member of each pair it appears in; e.g. pairs (1, 3)
            // and (3, 4) give slot 3 the partners Farbe 1 and Farbe 4, and any partner marks its
            // swatch with ≈.
            for (const auto &[a, b] : pairs)
                if (a == slot || b == slot)
                    partners << SlotName(a == slot ? b : a);
            QString accessible =
                QStringLiteral("%1 bei %2: %3").arg(SlotName(slot), seeing, HexText(seen));
            if (!partners.isEmpty())
                accessible += QStringLiteral(", schwer zu unterscheiden von ") +
                              partners.join(QStringLiteral(", "));
            vision_->setItem(
                row, c,
                Swatch(seen, partners.isEmpty() ? QString() : QStringLiteral("≈"), accessible));
        }
        const QString list = PairsText(pairs);
        vision_->setItem(
            row, int(filled.size()),
            Cell(list, list, QStringLiteral("%1, schwer zu unterscheiden: %2").arg(seeing, list)));
    }
    vision_->resizeColumnsToContents();
    // Only the swatch columns are widened; the last column keeps the width of its pair list.
    for (int c = 0; c < filled.size(); ++c)
        vision_->setColumnWidth(c, std::max(vision_->columnWidth(c), kSwatchWidth));
}

void ColourInfoWindow::CopyCell(const QTableWidgetItem *item)
{
    // A missing current item or a cell without copy text, such as a diagonal cell, leaves
    // clipboard and status untouched.
    if (!item)
        return;
    const QString text = item->data(kCopyRole).toString();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    status_->setText(QStringLiteral("Kopiert: ") + text);
}

bool ColourInfoWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The table's own Ctrl+C would copy the shown text, which a swatch does not have.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        if (auto *table = qobject_cast<QTableWidget *>(watched)) {
            CopyCell(table->currentItem());
            // Returning true consumes the key press, so the table's own copy does not run as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QRect ColourInfoWindow::Placement() const
{
    // Outer position with inner size: Place takes the same pair back through resize() and move().
    return {pos(), size()};
}

void ColourInfoWindow::Place(const QRect &placement)
{
    // A rectangle with no width or height, such as a default QRect(), is ignored and the window
    // keeps its default size.
    if (placement.width() <= 0 || placement.height() <= 0)
        return;
    // The size never drops below the minimum; e.g. 200×100 becomes 320×200.
    resize(placement.size().expandedTo(kMinimumSize));
    for (const QScreen *screen : QGuiApplication::screens()) {
        // The position is taken only if the window's rectangle at its new size overlaps the
        // available area of some screen; otherwise the window stays where it is.
        if (screen->availableGeometry().intersects(QRect(placement.topLeft(), size()))) {
            move(placement.topLeft());
            return;
        }
    }
}
