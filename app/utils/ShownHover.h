// The hover look of an item in a view that is hidden and shown again while the pointer stays where it was (a
// grid behind the activity indicator while its list reloads).
//
// In every frame in which something changed, the window hands the pointer to its items again: a hidden item
// loses it then, and gets it back in the frame that shows it again. A look bound straight to the hover
// handler therefore drops and comes back (two changes no one sees), and each change costs one more frame,
// which waits for the one being drawn: on a software renderer with two cores, the whole grid. Here `lit`
// follows `hovered` while the item is shown; while it is hidden it keeps the look it had; once it is shown
// again it takes `hovered` as the window's next frame has found it (still under the pointer: no change; the
// pointer gone meanwhile: the look goes).
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class ShownHover : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
  Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
  Q_PROPERTY(bool lit READ lit NOTIFY litChanged)
 public:
  using QObject::QObject;
  QQuickItem* item() const { return item_; }
  void setItem(QQuickItem* item);
  bool hovered() const { return hovered_; }
  void setHovered(bool hovered);
  bool lit() const { return lit_; }

 signals:
  void itemChanged();
  void hoveredChanged();
  void litChanged();

 private:
  bool shown() const;
  void visibilityChanged();
  void settle();  // the window has handed the pointer to its items for the frame that shows the item
  void setLit(bool lit);

  QPointer<QQuickItem> item_;
  QMetaObject::Connection visibility_;
  QMetaObject::Connection nextFrame_;
  bool hovered_ = false;
  bool lit_ = false;
};
