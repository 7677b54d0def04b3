// Internal state behind the engine's C interface.
#pragma once

#include "vellora/engine.h"

#include <QLibrary>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Automation;

struct VelloraMessengerState {
  struct Handler {
    VelloraMethodHandler fn = nullptr;
    void* userData = nullptr;
  };
  std::map<std::string, Handler> handlers;
  QObject* context = nullptr;  // queued deliveries die with it
};

struct VelloraRegistrarState {
  std::string pluginName;
  VelloraEngineState* engine = nullptr;
};

struct VelloraEngineState {
  std::string assetsPath;
  std::string icuDataPath;
  std::string appLibraryPath;
  std::vector<std::string> arguments;
  std::string lastError;

  std::unique_ptr<QObject> context;  // owns queued work; deleted first on destroy
  std::unique_ptr<QQmlEngine> qml;
  VelloraMessengerState messenger;
  std::vector<std::unique_ptr<VelloraRegistrarState>> registrars;
  QLibrary appLibrary;
  bool running = false;

  QPointer<QQuickView> view;  // owned by the view controller
  std::function<void()> nextFrame;
  VelloraAppHost appHost{};
};

struct VelloraViewState {
  QQuickView* window = nullptr;
};

struct VelloraViewControllerState {
  VelloraEngineState* engine = nullptr;
  std::unique_ptr<QQuickView> window;
  VelloraViewState view;
  std::unique_ptr<Automation> automation;
  // The app holds the top-level window's close (channel "vellora/window", "holdClose"): a close then goes
  // to the app as "closeRequested" on "vellora/close-requests" instead of closing the window.
  bool closeHeld = false;
};
