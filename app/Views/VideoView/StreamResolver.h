// The video stream resolver: yt-dlp run as a child process on a video id, its JSON read into the video's
// video-only and audio-only streams. The program is a deployment setting ("video_resolver"; "yt-dlp" from
// the search path when unset).
#pragma once

#include "VideoRules.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <stdexcept>

// The resolver says the video cannot be had (removed, private, blocked).
struct VideoUnavailableException : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The resolver could not be run, failed for another reason, or did not finish in time.
struct ResolverError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace StreamResolver {

// A run longer than this fails.
inline constexpr int kTimeoutMs = 60000;

// The program that is run.
QString program();
// Its arguments for a video id: the JSON of one video (never a playlist) of its watch address; the
// address comes after "--" so that nothing in it is read as an option.
QStringList arguments(const QString& videoId);

// The manifest of a video id. Throws VideoUnavailableException when the resolver reports "Video
// unavailable", ResolverError when it cannot be started, fails otherwise or runs past `timeoutMs` (it is
// stopped), and VideoRules::ManifestError when what it prints is not a manifest.
QCoro::Task<VideoRules::Manifest> manifest(QString videoId, int timeoutMs = kTimeoutMs);

}  // namespace StreamResolver
