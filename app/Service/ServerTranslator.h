// Every qsTr("key phrase") of the screens goes through the server's translation table.
#pragma once

class QQmlEngine;

namespace ServerTranslator {
// Installs the translator once and redraws the engine's texts whenever the table changes. The site
// controller must exist (the root creates it).
void install(QQmlEngine* engine);
}
