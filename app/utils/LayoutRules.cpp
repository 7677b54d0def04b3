/*
 * Computes page, grid, toast and scroll measures purely from the sizes passed in. The grid
 * functions build on one another: gridColumns() sets the count, cardWidth() divides the space, and
 * gridWidth() adds it up again, so all three must receive the same width.
 */
#include "LayoutRules.h"

#include <algorithm>
#include <cmath>

double LayoutRules::pageMargin(double available) { return available >= 720 ? 24 : 16; }

double LayoutRules::columnWidth(double available, double maximum) {
  return std::max(0.0, std::min(available - 2 * pageMargin(available), maximum));
}

int LayoutRules::gridColumns(double width) {
  // n cards need only n - 1 gaps, hence the extra spacing on top: 1152 gives 1168 / 236 = 4.9, so
  // 4 columns. The minimum of 1 also keeps cardWidth() from dividing by zero.
  return std::max(1, static_cast<int>(std::floor((width + kGridSpacing) / (kCardMin + kGridSpacing))));
}

double LayoutRules::cardWidth(double width) {
  const int columns = gridColumns(width);
  const double share = (width - (columns - 1) * kGridSpacing) / columns;
  // At 1152 the four cards get (1152 - 48) / 4 = 276 each; at 450 the single card is capped at
  // 300.
  return std::max(0.0, std::min(share, kCardMax));
}

double LayoutRules::gridWidth(double width) {
  const int columns = gridColumns(width);
  return columns * cardWidth(width) + (columns - 1) * kGridSpacing;
}

double LayoutRules::cardHeight(double cardWidth) { return std::round(cardWidth * 9 / 16) + 100; }

int LayoutRules::rowColumns(double width) {
  const int fit = static_cast<int>(std::floor((width + kGridSpacing) / (kRowMin + kGridSpacing)));
  return std::clamp(fit, 1, kMaxRowColumns);
}

bool LayoutRules::wide(double contentWidth) { return contentWidth >= kWideFrom; }

double LayoutRules::toastWidth(double windowWidth) {
  return std::max(0.0, std::min(kToastMax, windowWidth - 2 * pageMargin(windowWidth)));
}

double LayoutRules::wheelDistance(double angleDelta) { return angleDelta / 120.0 * kWheelNotch; }

double LayoutRules::clampScroll(double position, double contentSize, double viewSize) {
  // The inner maximum keeps the upper bound from falling below 0, which std::clamp does not allow.
  return std::clamp(position, 0.0, std::max(0.0, contentSize - viewSize));
}

double LayoutRules::scrollToShow(double position, double viewSize, double itemTop, double itemSize,
                                 double contentSize) {
  double to = position;
  if (itemTop + itemSize > position + viewSize) to = itemTop + itemSize - viewSize;
  // Tested last so that the top wins for an item taller than the view: with position 0, view 500,
  // top 100 and size 800, the first step gives 400 and this one 100.
  if (itemTop < to) to = itemTop;
  return clampScroll(to, contentSize, viewSize);
}
