#include "Assets.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include <future>

namespace {
QString g_root;
QString g_family;
}  // namespace

void Assets::setRoot(const QString& folder) { g_root = folder; }

QString Assets::root() { return g_root; }

namespace {

// Registers the font files of the asset folder; the family the texts use. Any thread.
QString registerFonts(const QString& root) {
  QString family;
  const QDir fonts(root + QStringLiteral("/fonts"));
  for (const QString& file : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // The Latin family leads; Arabic glyphs come from the Arabic family through font fallback.
    if (!families.isEmpty() && (family.isEmpty() || !families.first().contains(QStringLiteral("Arabic"))))
      family = families.first();
  }
  return family;
}

std::future<QString> g_fonts;

}  // namespace

void Assets::startLoadingFonts() {
  if (!g_fonts.valid() && g_family.isEmpty()) g_fonts = std::async(std::launch::async, registerFonts, g_root);
}

void Assets::finishLoadingFonts() {
  if (!g_fonts.valid()) return;
  g_family = g_fonts.get();
  if (!g_family.isEmpty()) {
    QFont font = QGuiApplication::font();
    font.setFamily(g_family);
    QGuiApplication::setFont(font);
  }
}

void Assets::loadFonts() {
  startLoadingFonts();
  finishLoadingFonts();
}

QString Assets::fontFamily() { return g_family; }

QUrl Assets::url(const QString& relative) { return QUrl::fromLocalFile(g_root + QLatin1Char('/') + relative); }
