#include "ShownHover.h"

#include <QQuickItem>
#include <QQuickWindow>

void ShownHover::setItem(QQuickItem* item) {
  if (item_ == item) return;
  disconnect(visibility_);
  disconnect(nextFrame_);
  item_ = item;
  if (item_) visibility_ = connect(item_, &QQuickItem::visibleChanged, this, &ShownHover::visibilityChanged);
  emit itemChanged();
  if (shown()) setLit(hovered_);
}

void ShownHover::setHovered(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  emit hoveredChanged();
  // Hidden: the pointer left because the item went out of sight; shown again and waiting for the window's
  // frame: the pointer has not been handed back yet.
  if (shown() && !nextFrame_) setLit(hovered_);
}

bool ShownHover::shown() const { return !item_ || item_->isVisible(); }

void ShownHover::visibilityChanged() {
  disconnect(nextFrame_);
  nextFrame_ = {};
  if (!item_ || !item_->isVisible()) return;  // hidden: the look stays as it was
  QQuickWindow* window = item_->window();
  if (!window) return setLit(hovered_);
  // The window hands the pointer to its items at the start of each frame, before this signal.
  nextFrame_ = connect(window, &QQuickWindow::afterAnimating, this, &ShownHover::settle);
}

void ShownHover::settle() {
  disconnect(nextFrame_);
  nextFrame_ = {};
  setLit(hovered_);
}

void ShownHover::setLit(bool lit) {
  if (lit_ == lit) return;
  lit_ = lit;
  emit litChanged();
}
