// The yardsticks of scripts/bench.sh: the same Qt, the same window size, nothing of the client.
//   bench_empty_window     an empty Qt Quick window
//   bench_controls_window  a small Qt Quick Controls window (Material): a header, a field, buttons, a list
//   bench_picture_window   a Qt Quick window whose first frame draws a picture over the whole window (made in
//                          memory, at the window's size): what any picture in a first frame costs, decoding aside
// Each writes "vellora-mark first-frame <ns>" (monotonic clock) on standard error when its first frame is on
// screen, then stays open until it is closed or stopped, so its idle CPU and memory can be read.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include <chrono>
#include <cstdio>

namespace {

const char* const kControls = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
Page {
    header: ToolBar { Label { text: "فيلورا"; anchors.centerIn: parent; font.pixelSize: 18 } }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        TextField { Layout.fillWidth: true; placeholderText: "Search" }
        RowLayout { Button { text: "Home" } Button { text: "Cart"; highlighted: true } CheckBox { text: "Free" } }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: 20
            delegate: ItemDelegate { width: ListView.view.width; text: "Course " + (index + 1) }
        }
    }
}
)";

#ifdef VELLORA_BASELINE_PICTURE
const char* const kPicture = R"(
import QtQuick
Image { source: "image://memory/picture"; sourceSize: Qt.size(1280, 720); smooth: false }
)";

// A picture of the asked size, filled with one colour (drawing it costs the same as any other picture).
class MemoryPicture : public QQuickImageProvider {
 public:
  MemoryPicture() : QQuickImageProvider(QQuickImageProvider::Image) {}
  QImage requestImage(const QString&, QSize* size, const QSize& requested) override {
    QImage image(requested.isValid() && !requested.isEmpty() ? requested : QSize(1280, 720), QImage::Format_RGB32);
    image.fill(QColor(0x06, 0x80, 0xAF));
    if (size) *size = image.size();
    return image;
  }
};
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef VELLORA_BASELINE_CONTROLS
  QQuickStyle::setStyle(QStringLiteral("Material"));
#endif
  QGuiApplication app(argc, argv);
  QQuickView view;
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.setColor(Qt::white);
  view.resize(1280, 720);
#if defined(VELLORA_BASELINE_CONTROLS) || defined(VELLORA_BASELINE_PICTURE)
  QQmlComponent component(view.engine());
#ifdef VELLORA_BASELINE_PICTURE
  view.engine()->addImageProvider(QStringLiteral("memory"), new MemoryPicture);
  component.setData(kPicture, QUrl(QStringLiteral("qrc:/baseline/Picture.qml")));
#else
  component.setData(kControls, QUrl(QStringLiteral("qrc:/baseline/Controls.qml")));
#endif
  auto* root = qobject_cast<QQuickItem*>(component.create());
  if (!root) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return 1;
  }
  root->setParentItem(view.contentItem());
  root->setSize(view.size());
  QObject::connect(&view, &QQuickView::widthChanged, root, [&] { root->setSize(view.size()); });
  QObject::connect(&view, &QQuickView::heightChanged, root, [&] { root->setSize(view.size()); });
#endif
  bool first = true;
  QObject::connect(
      &view, &QQuickWindow::frameSwapped, &view,
      [&first] {
        if (!first) return;
        first = false;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
        std::fprintf(stderr, "vellora-mark first-frame %lld\n", static_cast<long long>(ns));
        std::fflush(stderr);
      },
      Qt::QueuedConnection);
  view.show();
  return app.exec();
}
