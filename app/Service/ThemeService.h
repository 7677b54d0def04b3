// The light/dark choice, kept in the local store as "isDarkMode" (absent counts as false). Every caller
// may make its own ThemeService: they share the one store, so all agree.
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class ThemeService : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
 public:
  explicit ThemeService(QObject* parent = nullptr);
  bool dark() const;
  // Flips the stored choice; the whole interface follows at once.
  Q_INVOKABLE void switchTheme();

 signals:
  void darkChanged();
};

// The named colours and the two themes' values.
class AppStyles : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor appThemeColor MEMBER appThemeColor CONSTANT)
  Q_PROPERTY(QColor appThemeColorDark MEMBER appThemeColorDark CONSTANT)
  Q_PROPERTY(QColor bottomNavigationActiveColor MEMBER bottomNavigationActiveColor CONSTANT)
  Q_PROPERTY(QColor bottomNavigationInActiveColor MEMBER bottomNavigationInActiveColor CONSTANT)
  Q_PROPERTY(QColor unSelectedTabTextColor MEMBER unSelectedTabTextColor CONSTANT)
 public:
  using QObject::QObject;
  static inline const QColor appThemeColor{0xFF0680AF};
  static inline const QColor appThemeColorDark{0xFFF44336};
  static inline const QColor bottomNavigationActiveColor{0xFF6A779A};
  static inline const QColor bottomNavigationInActiveColor{0xFF8E99B7};
  static inline const QColor unSelectedTabTextColor{0xFF9E9E9E};

  // Theme values by mode.
  Q_INVOKABLE static QColor primary(bool dark) { return dark ? appThemeColorDark : appThemeColor; }
  Q_INVOKABLE static QColor background(bool dark) { return dark ? QColor::fromRgbF(0, 0, 0, 0.54) : QColor(Qt::white); }
  Q_INVOKABLE static QColor card(bool dark) { return dark ? QColor::fromRgbF(0, 0, 0, 0.45) : QColor(Qt::white); }
  Q_INVOKABLE static QColor icon(bool dark) { return dark ? bottomNavigationInActiveColor : bottomNavigationActiveColor; }
  Q_INVOKABLE static QColor text(bool dark) { return dark ? QColor(Qt::white) : QColor(Qt::black); }
  Q_INVOKABLE static QColor unselectedControl(bool dark) { return dark ? QColor::fromRgbF(0, 0, 0, 0.87) : QColor(Qt::black); }
  Q_INVOKABLE static QColor shadow(bool dark) { return dark ? QColor(Qt::transparent) : QColor::fromRgbF(0.5, 0.5, 0.5, 0.3); }
  // The layer behind a modal drawer, sheet or dialog: it darkens the page in both themes.
  Q_INVOKABLE static QColor dimmer(bool dark) { return dark ? QColor::fromRgbF(0, 0, 0, 0.6) : QColor::fromRgbF(0, 0, 0, 0.5); }
  // Hints, status lines and other secondary texts: readable (4.5 : 1) on the page and on cards.
  Q_INVOKABLE static QColor secondaryText(bool dark) { return dark ? QColor(0xFFA9B2C9) : QColor(0xFF56617D); }
  // A failure's reason and its mark: red, readable on the page in both themes.
  Q_INVOKABLE static QColor errorText(bool dark) { return dark ? QColor(0xFFFF8A80) : QColor(0xFFC62828); }
  // The tint of a row or card under the pointer.
  Q_INVOKABLE static QColor hover(bool dark) { return dark ? QColor::fromRgbF(1, 1, 1, 0.08) : QColor::fromRgbF(0, 0, 0, 0.05); }
  // The outline of the control that has the keyboard focus.
  Q_INVOKABLE static QColor focusRing(bool dark) { return dark ? QColor(0xFFE0E0E0) : QColor(0xFF0680AF); }
  // The contrast ratio of two opaque colours (1 to 21), by the relative luminance of each.
  Q_INVOKABLE static double contrast(const QColor& a, const QColor& b);
};
