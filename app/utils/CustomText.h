// The named text styles of the screens, and the mm:ss timer text.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One text style: what a Text item takes (font, color, maximumLineCount, elide, left alignment).
struct TextStyle {
  Q_GADGET
  QML_VALUE_TYPE(textStyle)
  Q_PROPERTY(QFont font MEMBER font)
  Q_PROPERTY(QColor color MEMBER color)
  // 0: no limit.
  Q_PROPERTY(int maxLines MEMBER maxLines)
  Q_PROPERTY(bool elide MEMBER elide)
  Q_PROPERTY(bool alignLeft MEMBER alignLeft)
 public:
  QFont font;
  QColor color;
  int maxLines = 0;
  bool elide = false;
  bool alignLeft = false;
  bool operator==(const TextStyle&) const = default;
};

class CustomText : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor publisherColor MEMBER publisherColor CONSTANT)
  Q_PROPERTY(QColor moneyColor MEMBER moneyColor CONSTANT)
  Q_PROPERTY(QColor couponErrorColor MEMBER couponErrorColor CONSTANT)
  Q_PROPERTY(QColor couponSuccessColor MEMBER couponSuccessColor CONSTANT)
 public:
  using QObject::QObject;

  static inline const QColor publisherColor{0xFF8E99B7};
  static inline const QColor moneyColor{0xFFD7598F};
  static inline const QColor couponErrorColor{0xFFBC2020};
  static inline const QColor couponSuccessColor{0xFF23BC20};

  // The theme's own roles.
  static TextStyle titleMedium(bool dark);
  static TextStyle titleSmall(bool dark);

  // A text shown on a button or a menu item exactly as it is: an "&" there would otherwise be taken as a
  // keyboard mnemonic and vanish ("Art & Design" -> "Art  Design").
  Q_INVOKABLE static QString literal(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
  }
  Q_INVOKABLE static TextStyle Texth1(bool dark);
  Q_INVOKABLE static TextStyle courseTitle(bool dark);
  Q_INVOKABLE static TextStyle courseTPublisher(bool dark = false);
  Q_INVOKABLE static TextStyle courseStructure(bool dark);
  Q_INVOKABLE static TextStyle courseDescriptionTitle(bool dark = false);
  Q_INVOKABLE static TextStyle courseDescriptionPublisher(bool dark = false);
  Q_INVOKABLE static TextStyle CatTitle(bool dark = false);
  Q_INVOKABLE static TextStyle CatSubTitle(bool dark = false);
  Q_INVOKABLE static TextStyle cartTitle(bool dark);
  Q_INVOKABLE static TextStyle cartMoney(bool dark);
  Q_INVOKABLE static TextStyle cartTotal(bool dark);
  Q_INVOKABLE static TextStyle couponError(bool dark = false);
  Q_INVOKABLE static TextStyle couponTotal(bool dark = false);
  // The "See All" link: the primary colour of the theme.
  Q_INVOKABLE static TextStyle sellAllText(bool dark);

  // The dialog titles' family: Montserrat where the system has it, else the app's own.
  Q_INVOKABLE static QString dialogTitleFamily();

  // 75 -> "01:15", 6000 -> "100:00". A negative count reads as 0.
  Q_INVOKABLE static QString getTimeString(int seconds);
};
