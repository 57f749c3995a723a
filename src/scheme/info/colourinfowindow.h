#pragma once

#include "platform/tcolor.h"

#include <QList>
#include <QRect>
#include <QWidget>
#include <optional>

class QLabel;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

// "Farbinfo": a window of its own beside the main window that shows the scheme's colours
// in every notation, the WCAG contrast of every pair and against white and black, and
// the scheme as dichromats see it. It knows nothing of the board: whoever owns the
// scheme hands it over after every change. Pressing, Enter or Ctrl+C on a cell copies
// its value as text.
class ColourInfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit ColourInfoWindow(QWidget *parent = nullptr);

    // Slot 1 first; an empty slot is nothing. Up to 16 entries.
    void SetScheme(const QList<std::optional<TColor>> &scheme);

    // Outer position and inner size, as kept in the settings file.
    QRect Placement() const;
    // Takes the size, and the position if it lies on a screen of this session, so a window
    // kept from a larger desktop does not open out of reach.
    void Place(const QRect &placement);

    QTableWidget *ValuesTable() const { return values_; }
    QTableWidget *ContrastTable() const { return contrast_; }
    QTableWidget *VisionTable() const { return vision_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillValues(const QList<std::optional<TColor>> &scheme);
    void FillContrast(const QList<std::optional<TColor>> &scheme);
    void FillVision(const QList<std::optional<TColor>> &scheme);
    void CopyCell(const QTableWidgetItem *item);

    QTabWidget *tabs_ = nullptr;
    QTableWidget *values_ = nullptr;
    QTableWidget *contrast_ = nullptr;
    QTableWidget *vision_ = nullptr;
    QLabel *status_ = nullptr;
    std::optional<QList<std::optional<TColor>>> scheme_; // as last shown
};
