#include "MpvPlayer.h"

#include <QMetaObject>
#include <QPainter>
#include <QQuickWindow>

#include <mpv/client.h>
#include <mpv/render.h>

#include "MpvLibrary.h"
#include "utils/BenchMarks.h"

#include <clocale>
#include <cstring>
#include <iostream>

namespace {

// libmpv reads numbers in the "C" notation only.
void numericLocale() { std::setlocale(LC_NUMERIC, "C"); }

QString number(double value) { return QString::number(value, 'f', 3); }

// The core's pixel layout for a QImage::Format_RGB32 picture (0xffRRGGBB words). The core leaves the
// padding byte undefined (in practice 0) and Qt's drawing takes it as written: the picture is made opaque
// after each render, or some paint paths draw it as nothing.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kFrameFormat = "bgr0";
#else
constexpr const char* kFrameFormat = "0rgb";
#endif

// What an asynchronous command's reply is about: the kind in the low bits, the opening it was sent for above.
enum CommandKind : std::uint64_t { OtherCommand = 0, OpenCommand = 1, AudioCommand = 2 };
constexpr int kKindBits = 2;
std::uint64_t replyTag(CommandKind kind, std::uint64_t opening) { return (opening << kKindBits) | kind; }

// A command with named arguments; the asynchronous call copies them. Its reply carries `reply`.
void commandAsync(mpv_handle* mpv, std::initializer_list<std::pair<const char*, QByteArray>> args,
                  std::uint64_t reply = OtherCommand) {
  std::vector<char*> keys;
  std::vector<mpv_node> values;
  for (const auto& [key, value] : args) {
    keys.push_back(const_cast<char*>(key));
    mpv_node n{};
    n.format = MPV_FORMAT_STRING;
    n.u.string = const_cast<char*>(value.constData());
    values.push_back(n);
  }
  mpv_node_list list{};
  list.num = static_cast<int>(values.size());
  list.values = values.data();
  list.keys = keys.data();
  mpv_node node{};
  node.format = MPV_FORMAT_NODE_MAP;
  node.u.list = &list;
  mpv_command_node_async(mpv, reply, &node);
}

}  // namespace

MpvPlayer::MpvPlayer(QObject* parent) : MediaPlayer(parent) {
  numericLocale();
  mpv_ = mpv_create();
  if (!mpv_) {
    std::cerr << "The video player could not be started (libmpv)" << std::endl;
    return;
  }
  // The player plays the addresses it is given and nothing else: no configuration files or scripts of the
  // user's, no resolver of its own, no keys or terminal.
  const std::pair<const char*, const char*> options[] = {
      {"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"terminal", "no"},
      {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"osc", "no"}, {"idle", "yes"},
      {"keep-open", "yes"}, {"vo", "libmpv"}, {"hwdec", "no"}, {"network-timeout", "20"},
      {"sub-auto", "no"}, {"audio-file-auto", "no"}, {"msg-level", "all=error"},
  };
  for (const auto& [name, value] : options) mpv_set_option_string(mpv_, name, value);
  // Where the sound goes ("null" where there is no sound server, as in tests).
  const QByteArray audioOutput = qgetenv("VELLORA_AUDIO_OUTPUT");
  if (!audioOutput.isEmpty()) mpv_set_option_string(mpv_, "ao", audioOutput.constData());
  if (mpv_initialize(mpv_) < 0) {
    std::cerr << "The video player could not be started (libmpv initialisation)" << std::endl;
    mpv_terminate_destroy(mpv_);
    mpv_ = nullptr;
    return;
  }
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (mpv_render_context_create(&render_, mpv_, params) < 0) render_ = nullptr;
  if (render_)
    mpv_render_context_set_update_callback(
        render_, [](void* self) {
          QMetaObject::invokeMethod(static_cast<MpvPlayer*>(self), &MpvPlayer::render, Qt::QueuedConnection);
        },
        this);
  // The network library's warnings say how a stream failed (an HTTP error status or a broken connection):
  // the core's own error for both is "loading failed". libmpv hands the library's log to one core of the
  // process only (the first made while no other lives): a failure without these words is left to the
  // screen's other means of telling.
  mpv_request_log_messages(mpv_, "warn");
  // The core pauses itself while its cache runs dry: the picture is waiting for data.
  mpv_observe_property(mpv_, 0, "paused-for-cache", MPV_FORMAT_FLAG);
  mpv_set_wakeup_callback(
      mpv_, [](void* self) {
        QMetaObject::invokeMethod(static_cast<MpvPlayer*>(self), &MpvPlayer::drain, Qt::QueuedConnection);
      },
      this);
}

// The order matters: the callbacks are cleared first so that none arrives with a dying `this`, and
// the render context must be freed before the core it was made on.
MpvPlayer::~MpvPlayer() {
  if (!mpv_) return;
  mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
  if (render_) {
    mpv_render_context_set_update_callback(render_, nullptr, nullptr);
    mpv_render_context_free(render_);
  }
  mpv_terminate_destroy(mpv_);
}

void MpvPlayer::open(const QString& url, double startSeconds, bool paused) {
  if (!mpv_) {
    emit failed(QStringLiteral("the video player is not available"));
    return;
  }
  const QByteArray options = "start=" + number(std::max(0.0, startSeconds)).toLatin1() + ",pause=" + (paused ? "yes" : "no");
  ++opening_;
  connectionLog_.clear();
  failure_.clear();
  pictureSinceOpen_ = false;
  setBuffering(true);
  commandAsync(mpv_, {{"name", "loadfile"}, {"url", url.toUtf8()}, {"flags", "replace"}, {"options", options}},
               replyTag(OpenCommand, opening_));
}

void MpvPlayer::addAudio(const QString& url) {
  if (mpv_)
    commandAsync(mpv_, {{"name", "audio-add"}, {"url", url.toUtf8()}, {"flags", "select"}}, replyTag(AudioCommand, opening_));
}

void MpvPlayer::setSpeed(double speed) {
  if (mpv_) mpv_set_property(mpv_, "speed", MPV_FORMAT_DOUBLE, &speed);
}

double MpvPlayer::coreSpeed() const {
  double speed = 0;
  return mpv_ && mpv_get_property(mpv_, "speed", MPV_FORMAT_DOUBLE, &speed) >= 0 ? speed : 0;
}

int MpvPlayer::videoHeight() const {
  int64_t height = 0;
  return mpv_ && mpv_get_property(mpv_, "height", MPV_FORMAT_INT64, &height) >= 0 ? static_cast<int>(height) : 0;
}

// -1 means there is no place to tell, which keeps it apart from 0, the very start.
double MpvPlayer::position() const {
  double place = -1;
  return mpv_ && mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &place) >= 0 ? place : -1;
}

// Reads the "pause" property only. A stop for lack of data does not show here but through
// `waitingChanged`, while reaching the end does, as "keep-open" makes the core pause there.
bool MpvPlayer::paused() const {
  int flag = 0;
  return mpv_ && mpv_get_property(mpv_, "pause", MPV_FORMAT_FLAG, &flag) >= 0 && flag;
}

void MpvPlayer::setPaused(bool paused) {
  int flag = paused ? 1 : 0;
  if (mpv_) mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::seekBy(double seconds) {
  if (mpv_) commandAsync(mpv_, {{"name", "seek"}, {"target", number(seconds).toLatin1()}, {"flags", "relative"}});
}

void MpvPlayer::seekTo(double seconds) {
  if (mpv_) commandAsync(mpv_, {{"name", "seek"}, {"target", number(seconds).toLatin1()}, {"flags", "absolute"}});
}

double MpvPlayer::duration() const {
  double length = 0;
  return mpv_ && mpv_get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &length) >= 0 ? length : 0;
}

double MpvPlayer::volume() const {
  double level = -1;
  return mpv_ && mpv_get_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &level) >= 0 ? level : -1;
}

void MpvPlayer::setVolume(double volume) {
  if (mpv_) mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &volume);
}

void MpvPlayer::stop() {
  setBuffering(false);
  if (mpv_) commandAsync(mpv_, {{"name", "stop"}});
}

void MpvPlayer::setBuffering(bool buffering) {
  if (buffering_ == buffering) return;
  buffering_ = buffering;
  emit bufferingChanged();
}

void MpvPlayer::setFrameSize(QSize size) {
  // An item not yet laid out, or collapsed, reports a tiny size; the last useful one is kept so
  // that `frame_` is never made empty.
  if (size.width() < 16 || size.height() < 16) return;
  frameSize_ = size;
}

void MpvPlayer::drain() {
  while (mpv_) {
    mpv_event* event = mpv_wait_event(mpv_, 0);
    if (event->event_id == MPV_EVENT_NONE) {
      // Every log line about the failure has been read by now: the failure names what the host said.
      if (!failure_.isEmpty()) {
        const QString what = connectionLog_.isEmpty() ? failure_ : failure_ + QStringLiteral(" (") + connectionLog_ + ')';
        failure_.clear();
        emit failed(what);
      }
      break;
    }
    switch (event->event_id) {
      case MPV_EVENT_FILE_LOADED: {
        char* path = mpv_get_property_string(mpv_, "path");
        const QString url = QString::fromUtf8(path ? path : "");
        mpv_free(path);
        emit fileLoaded(url);
        break;
      }
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<mpv_event_end_file*>(event->data);
        if (end->reason == MPV_END_FILE_REASON_ERROR)
          failOpenStream(QStringLiteral("the stream could not be played: ") + QString::fromUtf8(mpv_error_string(end->error)));
        break;
      }
      case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<mpv_event_property*>(event->data);
        if (property->format == MPV_FORMAT_FLAG && std::strcmp(property->name, "paused-for-cache") == 0) {
          const bool waiting = *static_cast<int*>(property->data) != 0;
          if (waiting != waiting_) {
            waiting_ = waiting;
            setBuffering(waiting || !pictureSinceOpen_);
            emit waitingChanged(waiting);
          }
        }
        break;
      }
      case MPV_EVENT_COMMAND_REPLY: {
        // An audio track that cannot be had (an address answering 403, a cut stream) fails the stream it
        // was asked for. A command of an older opening fails nothing: the core drops an audio track still
        // being fetched when another stream opens. Nor does a move the core cannot make.
        const std::uint64_t tag = event->reply_userdata;
        const bool current = (tag >> kKindBits) == opening_ && (tag & ((1u << kKindBits) - 1)) != OtherCommand;
        if (event->error < 0 && current)
          failOpenStream(QStringLiteral("the player refused a command: ") + QString::fromUtf8(mpv_error_string(event->error)));
        break;
      }
      case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<mpv_event_log_message*>(event->data);
        const QString text = QString::fromUtf8(message->text).trimmed();
        if (std::strcmp(message->prefix, "ffmpeg") == 0 &&
            (text.startsWith(QLatin1String("http:")) || text.startsWith(QLatin1String("tcp:")) ||
             text.startsWith(QLatin1String("tls:"))))
          connectionLog_ = text;
        break;
      }
      default:
        break;
    }
  }
}

void MpvPlayer::failOpenStream(const QString& what) {
  setBuffering(false);
  if (failure_.isEmpty()) failure_ = what;
}

void MpvPlayer::render() {
  if (!render_ || !(mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) return;
  if (frame_.size() != frameSize_) frame_ = QImage(frameSize_, QImage::Format_RGB32);
  int size[2] = {frame_.width(), frame_.height()};
  std::size_t stride = static_cast<std::size_t>(frame_.bytesPerLine());
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                               {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>(kFrameFormat)},
                               {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                               {MPV_RENDER_PARAM_SW_POINTER, frame_.bits()},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (mpv_render_context_render(render_, params) < 0) return;
  for (int y = 0; y < frame_.height(); ++y) {
    auto* line = reinterpret_cast<quint32*>(frame_.scanLine(y));
    for (int x = 0; x < frame_.width(); ++x) line[x] |= 0xff000000u;
  }
  ++frames_;
  if (!pictureSinceOpen_) BenchMarks::atNextFrame(QStringLiteral("video-first-frame"));
  pictureSinceOpen_ = true;
  if (!waiting_) setBuffering(false);
  emit frameChanged();
}

// The player is a child of the item and is deleted with it.
MpvVideo::MpvVideo(QQuickItem* parent) : QQuickPaintedItem(parent), player_(new MpvPlayer(this)) {
  setFillColor(Qt::black);
  connect(player_, &MpvPlayer::frameChanged, this, [this] { update(); });
}

void MpvVideo::geometryChange(const QRectF& next, const QRectF& old) {
  QQuickPaintedItem::geometryChange(next, old);
  const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  // The item is measured in logical pixels and the picture in physical ones: 400 × 225 at a ratio
  // of 2 asks for 800 × 450.
  player_->setFrameSize((next.size() * ratio).toSize());
}

void MpvVideo::paint(QPainter* painter) {
  const QImage& frame = player_->frame();
  if (frame.isNull()) return;
  // The core letterboxes the picture into the frame's size; the frame is fitted into the item.
  QSizeF shown = frame.size().scaled(size().toSize(), Qt::KeepAspectRatio);
  // The two shapes can differ, for instance until a picture of the new size is drawn. A 640 × 360
  // frame in a 400 × 400 item is shown as 400 × 225, starting 87.5 down.
  painter->drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), frame);
}
