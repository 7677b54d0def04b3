// The few layout rules every screen follows on a desktop window: a centred content column of bounded width,
// card grids whose column count follows the width, side-by-side panes on wide windows, the message toasts'
// width, the mouse wheel's pace and the smallest window at which nothing overlaps.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class LayoutRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double listColumn READ listColumn CONSTANT)
  Q_PROPERTY(double formColumn READ formColumn CONSTANT)
  Q_PROPERTY(double readingColumn READ readingColumn CONSTANT)
  Q_PROPERTY(double gridSpacing READ gridSpacing CONSTANT)
  Q_PROPERTY(double sidePane READ sidePane CONSTANT)
  Q_PROPERTY(int minimumWindowWidth READ minimumWindowWidth CONSTANT)
  Q_PROPERTY(int minimumWindowHeight READ minimumWindowHeight CONSTANT)
 public:
  using QObject::QObject;

  // Widest content columns: lists and grids, forms, running text.
  static constexpr double kListColumn = 1200;
  static constexpr double kFormColumn = 560;
  static constexpr double kReadingColumn = 720;
  // Course cards: between these widths, this far apart.
  static constexpr double kCardMin = 220;
  static constexpr double kCardMax = 300;
  static constexpr double kGridSpacing = 16;
  // A course row of a list shown as a grid of rows: at least this wide.
  static constexpr double kRowMin = 380;
  static constexpr int kMaxRowColumns = 3;
  // From this content width on, a side pane (the cart's summary) sits beside the main one.
  static constexpr double kWideFrom = 900;
  static constexpr double kSidePane = 360;
  // Messages are toasts no wider than this.
  static constexpr double kToastMax = 560;
  // One notch of a mouse wheel (120 eighths of a degree) scrolls this far.
  static constexpr double kWheelNotch = 120;
  // The smallest window: the sign-in form, the bottom bar and the header fit without overlapping.
  static constexpr int kMinimumWindowWidth = 800;
  static constexpr int kMinimumWindowHeight = 600;

  double listColumn() const { return kListColumn; }
  double formColumn() const { return kFormColumn; }
  double readingColumn() const { return kReadingColumn; }
  double gridSpacing() const { return kGridSpacing; }
  double sidePane() const { return kSidePane; }
  int minimumWindowWidth() const { return kMinimumWindowWidth; }
  int minimumWindowHeight() const { return kMinimumWindowHeight; }

  // The margin between the window's sides and the content: 16 on narrow windows, 24 from 720 on.
  Q_INVOKABLE static double pageMargin(double available);
  // The width of a content column in `available` width, bounded by `maximum`, after the page margins.
  Q_INVOKABLE static double columnWidth(double available, double maximum);
  // How many course cards fit side by side in `width` (at least one).
  Q_INVOKABLE static int gridColumns(double width);
  // The width of each card with that many columns (never above the largest card).
  Q_INVOKABLE static double cardWidth(double width);
  // The width the cards take together; the grid is centred in its column.
  Q_INVOKABLE static double gridWidth(double width);
  // A card's height for its width: a 16:9 picture over three lines of title and one of instructor.
  Q_INVOKABLE static double cardHeight(double cardWidth);
  // How many course rows fit side by side (1 to 3).
  Q_INVOKABLE static int rowColumns(double width);
  // Whether a side pane goes beside the main content rather than under it.
  Q_INVOKABLE static bool wide(double contentWidth);
  // A toast's width in a window of `windowWidth`.
  Q_INVOKABLE static double toastWidth(double windowWidth);
  // How far a list scrolls for a wheel's angle delta (positive: towards the start).
  Q_INVOKABLE static double wheelDistance(double angleDelta);
  // A content position kept within [0, contentSize - viewSize] (0 when the content fits).
  Q_INVOKABLE static double clampScroll(double position, double contentSize, double viewSize);
  // The scroll position that brings an item (its top and height in the content) into a view of `viewSize`,
  // moving as little as possible; the position stays when the item is already in view.
  Q_INVOKABLE static double scrollToShow(double position, double viewSize, double itemTop, double itemSize,
                                         double contentSize);
};
