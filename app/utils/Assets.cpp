#include "Assets.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {
QString g_root;
QString g_family;
}  // namespace

void Assets::setRoot(const QString& folder) { g_root = folder; }

QString Assets::root() { return g_root; }

void Assets::loadFonts() {
  const QDir fonts(g_root + QStringLiteral("/fonts"));
  for (const QString& file : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // The Latin family leads; Arabic glyphs come from the Arabic family through font fallback.
    if (!families.isEmpty() && (g_family.isEmpty() || !families.first().contains(QStringLiteral("Arabic"))))
      g_family = families.first();
  }
  if (!g_family.isEmpty()) {
    QFont font = QGuiApplication::font();
    font.setFamily(g_family);
    QGuiApplication::setFont(font);
  }
}

QString Assets::fontFamily() { return g_family; }

QUrl Assets::url(const QString& relative) { return QUrl::fromLocalFile(g_root + QLatin1Char('/') + relative); }
