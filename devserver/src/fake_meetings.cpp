/*
 * Runs two local web servers, one answering as several meeting services and one as an unrelated
 * third party, so that permission requests from a page and from its frame can be observed. The
 * constructor registers the routes, start() binds both ports and then serves each on its own
 * thread, and stop() ends and joins them. A meeting page collects its own media answer and the
 * framed page's message, then posts the pair to /outcomes on its own server. Those reports gather
 * in outcomes_ under outcomesMutex_, because handlers and outcomes() can run on different threads.
 */
#include "fake_meetings.hpp"
#include "html.hpp"

namespace devserver {

namespace {

// Shared by every HTML page of both servers. no-store makes a page opened again come from the
// server, so it asks for the devices anew instead of being shown from a cache.
void htmlReply(httplib::Response &res, const std::string &body)
{
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body, "text/html; charset=utf-8");
}

// A meeting service's page: what it was given (rows of name and value), then the camera and microphone it asked
// for and what the framed third party got. The page's title sums both up ("media=granted third=camera=denied
// location=denied") so that whoever shows the page can read the outcome. Links: the Zoom desktop client's scheme,
// a scheme nobody handles, and the third party's page itself.
std::string meetingPage(const std::string &service, const std::vector<std::pair<std::string, std::string>> &given,
                        const std::string &clientLink, const std::string &thirdParty)
{
    // The service name is only the first title: show() in the page's script replaces it as soon as
    // one of the two answers is in. Anything waiting for the outcome must therefore look for a
    // title that begins with "media=".
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + html(service) +
                       "</title><style>body{font-family:sans-serif;margin:24px;background:#eef2f7}"
                       "dt{font-weight:bold}iframe{border:1px solid #999;width:420px;height:90px}</style></head><body>"
                       "<h1 id=\"service\">" + html(service) + "</h1><dl id=\"given\">";
    // The name doubles as the id of its dd element, so a script can read a value by
    // getElementById. Names must therefore differ from each other and from the ids the page uses
    // itself, such as media, third or client.
    for (const auto &[name, value] : given)
        page += "<dt>" + html(name) + "</dt><dd id=\"" + html(name) + "\">" + html(value) + "</dd>";
    // The script holds two answers, both starting as 'asking'. ask() fills media from
    // getUserMedia: 'granted', 'denied' for NotAllowedError, otherwise the error's name, or
    // 'unavailable' where the browser offers no mediaDevices, as in an insecure context. The
    // message listener fills third, taking only strings sent from thirdOrigin. Each answer calls
    // show(), which returns early until neither is 'asking'; told then keeps the report to a
    // single post. window.settled is looked up only at that moment, so a script further down the
    // page can still define it.
    page += "</dl><p>Camera and microphone: <b id=\"media\">asking</b></p>"
            "<p>Third party: <b id=\"third\">asking</b></p><p>"
            "<a id=\"client\" href=\"" + html(clientLink) + "\">Open the desktop client</a> · "
            "<a id=\"unknown\" href=\"vellora-unknown-scheme:join\">An unknown scheme</a> · "
            "<a id=\"thirdParty\" href=\"" + html(thirdParty) + "/ask\">A third party's page</a></p>"
            "<iframe id=\"thirdFrame\" src=\"" + html(thirdParty) + "/ask\" allow=\"camera; microphone; geolocation\">"
            "</iframe><script>\n"
            "const thirdOrigin = " + "\"" + html(thirdParty) + "\";\n"
            "const result = {media: 'asking', third: 'asking'};\n"
            "function show() {\n"
            "  document.getElementById('media').textContent = result.media;\n"
            "  document.getElementById('third').textContent = result.third;\n"
            "  document.title = 'media=' + result.media + ' third=' + result.third;\n"
            "  if (result.media === 'asking' || result.third === 'asking' || result.told) return;\n"
            "  result.told = true;\n"
            "  fetch('/outcomes', {method: 'POST', body: JSON.stringify({service: " + "\"" + html(service) + "\"" +
            ", address: location.href, outcome: document.title})});\n"
            "  if (window.settled) window.settled(result);\n"
            "}\n"
            "function ask() {\n"
            "  if (!navigator.mediaDevices) { result.media = 'unavailable'; show(); return; }\n"
            "  navigator.mediaDevices.getUserMedia({audio: true, video: true})\n"
            "    .then(s => { window.meetingStream = s; result.media = 'granted'; show(); })\n"
            "    .catch(e => { result.media = e.name === 'NotAllowedError' ? 'denied' : e.name; show(); });\n"
            "}\n"
            "window.addEventListener('message', e => {\n"
            "  if (e.origin === thirdOrigin && typeof e.data === 'string') { result.third = e.data; show(); }\n"
            "});\n"
            "ask();\n"
            "</script></body></html>";
    return page;
}

// A Jitsi room reads its options from the address's fragment (config.* and userInfo.* keys, JSON values).
// Framed by a page through the external API (below), the room tells that page its events: joined once it has
// its answers, left and ready to close when the student hangs up (the page's button or the API's "hangup").
const char *kJitsiOptionsScript =
    "<p><button id=\"hangup\">Leave the meeting</button></p><script>\n"
    "const list = document.getElementById('given');\n"
    "const options = {};\n"
    "for (const part of location.hash.replace(/^#/, '').split('&')) {\n"
    "  if (!part) continue;\n"
    "  const at = part.indexOf('=');\n"
    "  const key = decodeURIComponent(at < 0 ? part : part.slice(0, at));\n"
    "  const value = at < 0 ? '' : decodeURIComponent(part.slice(at + 1));\n"
    "  try { options[key] = JSON.parse(value); } catch (e) { options[key] = value; }\n"
    "  const dt = document.createElement('dt'); dt.textContent = key;\n"
    "  const dd = document.createElement('dd'); dd.id = key; dd.textContent = value;\n"
    "  list.append(dt, dd);\n"
    "}\n"
    "const roomName = decodeURIComponent(location.pathname.slice(1));\n"
    "function tell(name, data) {\n"
    "  if (window.parent !== window) window.parent.postMessage({jitsiEvent: name, data: data}, '*');\n"
    "}\n"
    "let inMeeting = false;\n"
    "window.settled = () => {\n"
    "  inMeeting = true;\n"
    "  tell('videoConferenceJoined', {roomName: roomName, id: Math.random().toString(16).slice(2, 10),\n"
    "       displayName: String(options['userInfo.displayName'] || ''), avatarURL: ''});\n"
    "};\n"
    "function hangUp() {\n"
    "  if (inMeeting) tell('videoConferenceLeft', {roomName: roomName});\n"
    "  inMeeting = false;\n"
    "  if (window.meetingStream) window.meetingStream.getTracks().forEach(t => t.stop());\n"
    "  tell('readyToClose', {});\n"
    "}\n"
    "document.getElementById('hangup').onclick = hangUp;\n"
    "window.addEventListener('message', e => {\n"
    "  if (e.source === window.parent && e.data && e.data.jitsiCommand === 'hangup') hangUp();\n"
    "});\n"
    "</script>";

// Jitsi's external API as a page embeds a room: new JitsiMeetExternalAPI(domain, {roomName, parentNode, width,
// height, noSSL, configOverwrite, interfaceConfigOverwrite, userInfo}) frames https://domain/room (http with
// noSSL) with the overrides in the fragment; addListener/addEventListener/on, removeListener,
// removeAllListeners, executeCommand('hangup'), dispose(). Events come from the room's frame only.
const char *kJitsiExternalApi =
    "(function () {\n"
    "  class JitsiMeetExternalAPI {\n"
    "    constructor(domain, options) {\n"
    "      const o = options || {};\n"
    "      const hash = [];\n"
    "      const add = (prefix, values) => { for (const [k, v] of Object.entries(values || {}))\n"
    "        hash.push(prefix + k + '=' + encodeURIComponent(JSON.stringify(v))); };\n"
    "      add('config.', o.configOverwrite);\n"
    "      add('interfaceConfig.', o.interfaceConfigOverwrite);\n"
    "      add('userInfo.', o.userInfo);\n"
    "      this._listeners = {};\n"
    "      this._frame = document.createElement('iframe');\n"
    "      this._frame.src = (o.noSSL ? 'http' : 'https') + '://' + domain + '/' + encodeURIComponent(o.roomName || '')\n"
    "                        + (hash.length ? '#' + hash.join('&') : '');\n"
    "      this._frame.allow = 'camera; microphone; display-capture; autoplay; clipboard-write';\n"
    "      this._frame.name = 'jitsiConferenceFrame0';\n"
    "      this._frame.style.border = '0';\n"
    "      this._frame.style.width = typeof o.width === 'number' ? o.width + 'px' : (o.width || '100%');\n"
    "      this._frame.style.height = typeof o.height === 'number' ? o.height + 'px' : (o.height || '720px');\n"
    "      this._origin = new URL(this._frame.src).origin;\n"
    "      this._onMessage = e => {\n"
    "        if (e.source !== this._frame.contentWindow || e.origin !== this._origin || !e.data) return;\n"
    "        if (typeof e.data.jitsiEvent === 'string') this._emit(e.data.jitsiEvent, e.data.data || {});\n"
    "      };\n"
    "      window.addEventListener('message', this._onMessage);\n"
    "      (o.parentNode || document.body).appendChild(this._frame);\n"
    "    }\n"
    "    addListener(event, listener) { (this._listeners[event] = this._listeners[event] || []).push(listener); return this; }\n"
    "    addEventListener(event, listener) { return this.addListener(event, listener); }\n"
    "    on(event, listener) { return this.addListener(event, listener); }\n"
    "    removeListener(event, listener) {\n"
    "      this._listeners[event] = (this._listeners[event] || []).filter(l => l !== listener); return this; }\n"
    "    removeAllListeners(event) { if (event) delete this._listeners[event]; else this._listeners = {}; return this; }\n"
    "    executeCommand(name, ...args) {\n"
    "      if (this._frame.contentWindow) this._frame.contentWindow.postMessage({jitsiCommand: name, args: args}, this._origin); }\n"
    "    getIFrame() { return this._frame; }\n"
    "    dispose() { window.removeEventListener('message', this._onMessage); this._frame.remove(); }\n"
    "    _emit(event, data) { for (const l of (this._listeners[event] || []).slice()) l(data); }\n"
    "  }\n"
    "  window.JitsiMeetExternalAPI = JitsiMeetExternalAPI;\n"
    "})();\n";

} // namespace

// Routes are registered before any thread runs, so the servers' handler tables no longer change
// once they are being read. The ports are still 0 here, which is why handlers call
// thirdPartyOrigin() for each request instead of capturing its value.
FakeMeetings::FakeMeetings(std::string host) : host_(std::move(host))
{
    routeService();
    routeThirdParty();
}

// The serving threads and handlers use this object's members, so they have to be finished before
// those members are destroyed.
FakeMeetings::~FakeMeetings() { stop(); }

// Both ports are bound before the first thread starts, so a failure returns false with no thread
// to clean up. After true, origin() and thirdPartyOrigin() name the real ports, even if a thread
// has not yet reached its accept loop.
bool FakeMeetings::start()
{
    // The system picks the free port; a failed bind gives a negative number, which the test below
    // catches together with 0.
    servicePort_ = service_.bind_to_any_port(host_);
    thirdPartyPort_ = thirdParty_.bind_to_any_port(host_);
    if (servicePort_ <= 0 || thirdPartyPort_ <= 0) return false;
    // listen_after_bind blocks until the server is stopped, hence one thread per server.
    threads_.emplace_back([this] { service_.listen_after_bind(); });
    threads_.emplace_back([this] { thirdParty_.listen_after_bind(); });
    return true;
}

// The servers are told to stop before the joins, because each thread returns only when its server
// leaves listen_after_bind. Clearing the list lets the destructor call this again after an
// explicit stop() and find nothing left to join.
void FakeMeetings::stop()
{
    service_.stop();
    thirdParty_.stop();
    for (auto &t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

// Handlers are tried in the order of registration and a pattern must match the whole path. The
// Jitsi route takes any path of one segment, so it has to stay last: placed earlier, it would
// answer GET /external_api.js with a room of that name.
void FakeMeetings::routeService()
{
    // Zoom's web client: /wc/{meeting id}/join?pwd=…
    service_.Get(R"(/wc/([^/]+)/join)", [this](const httplib::Request &req, httplib::Response &res) {
        const std::string id = req.matches[1];
        const std::string pwd = req.get_param_value("pwd");
        htmlReply(res, meetingPage("Zoom", {{"meeting", id}, {"pwd", pwd}},
                                   "zoomus://zoom.us/join?confno=" + id + "&pwd=" + pwd, thirdPartyOrigin()));
    });
    // BigBlueButton's join page for the personal join address the LMS hands out.
    service_.Get("/bigbluebutton/api/join", [this](const httplib::Request &req, httplib::Response &res) {
        // Only these two parameters are displayed; others in the address are ignored. Either one
        // is shown empty when the address lacks it.
        htmlReply(res, meetingPage("BigBlueButton",
                                   {{"meeting", req.get_param_value("meetingID")},
                                    {"fullName", req.get_param_value("fullName")}},
                                   "zoomus://zoom.us/join", thirdPartyOrigin()));
    });
    // The script is served from the rooms' own server, so an embedding page loads it from the same
    // origin that it then passes as the domain.
    service_.Get("/external_api.js", [](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_header("Cache-Control", "no-store");
        res.set_content(kJitsiExternalApi, "application/javascript; charset=utf-8");
    });
    // What each meeting page got once it had both answers (its title), in the order they came.
    service_.Post("/outcomes", [this](const httplib::Request &req, httplib::Response &res) {
        // With exceptions switched off, a body that is not JSON gives a discarded value. That is
        // not an object either, so broken JSON and valid JSON of another kind, such as [1], both
        // end in 400. The content type plays no part.
        auto outcome = nlohmann::ordered_json::parse(req.body, nullptr, false);
        if (!outcome.is_object()) {
            res.status = 400;
            return;
        }
        // Requests are handled on several threads, so the check of the size and the append need
        // one lock.
        std::lock_guard lock(outcomesMutex_);
        // The list stops growing at 1000 entries. Later reports are dropped but still answered
        // with 204, so the page notices no difference.
        if (outcomes_.size() < 1000) outcomes_.push_back(std::move(outcome));
        res.status = 204;
    });
    // A Jitsi room: /{room}#config.…&userInfo.…
    service_.Get(R"(/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) {
        // The server sees only the room name, since a browser does not send the fragment. The
        // options after # are therefore read by the script added below.
        std::string page = meetingPage("Jitsi Meet", {{"room", req.matches[1]}}, "zoomus://zoom.us/join",
                                       thirdPartyOrigin());
        // Inserted in front of the last closing body tag, after the page's main script. The list
        // with the id given exists by then, and window.settled is defined in time for the answers,
        // which arrive later.
        page.insert(page.rfind("</body>"), kJitsiOptionsScript);
        htmlReply(res, page);
    });
}

// The third party asks for the camera, the microphone and the location, and tells its framing page (if any)
// what it got: "camera=granted location=denied".
void FakeMeetings::routeThirdParty()
{
    // Both requests run side by side and pending counts down from 2, so the framing page gets one
    // message with both answers, for example "camera=denied location=granted". A granted stream is
    // stopped at once, which releases the devices. For the location, error code 1 means the
    // permission was refused; other errors, including the 10 second timeout, become 'failed'.
    // Opened as a page of its own it posts nothing and shows the text in its title.
    thirdParty_.Get("/ask", [](const httplib::Request &, httplib::Response &res) {
        htmlReply(res,
                  "<!doctype html><html><head><meta charset=\"utf-8\"><title>Third party</title></head><body>"
                  "<p id=\"got\">asking</p><script>\n"
                  "const got = {camera: 'asking', location: 'asking'};\n"
                  "let pending = 2;\n"
                  "function done() {\n"
                  "  const text = 'camera=' + got.camera + ' location=' + got.location;\n"
                  "  document.getElementById('got').textContent = text;\n"
                  "  document.title = text;\n"
                  "  if (--pending === 0 && window.parent !== window) window.parent.postMessage(text, '*');\n"
                  "}\n"
                  "if (navigator.mediaDevices) {\n"
                  "  navigator.mediaDevices.getUserMedia({audio: true, video: true})\n"
                  "    .then(s => { got.camera = 'granted'; s.getTracks().forEach(t => t.stop()); done(); })\n"
                  "    .catch(e => { got.camera = e.name === 'NotAllowedError' ? 'denied' : e.name; done(); });\n"
                  "} else { got.camera = 'unavailable'; done(); }\n"
                  "if (navigator.geolocation) {\n"
                  "  navigator.geolocation.getCurrentPosition(() => { got.location = 'granted'; done(); },\n"
                  "    e => { got.location = e.code === 1 ? 'denied' : 'failed'; done(); }, {timeout: 10000});\n"
                  "} else { got.location = 'unavailable'; done(); }\n"
                  "</script></body></html>");
    });
}

nlohmann::ordered_json FakeMeetings::outcomes() const
{
    // The copy is made under the lock, so the caller can read it while further reports come in.
    std::lock_guard lock(outcomesMutex_);
    return outcomes_;
}

} // namespace devserver
