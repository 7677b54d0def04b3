#include "fake_meetings.hpp"
#include "html.hpp"

namespace devserver {

namespace {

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
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + html(service) +
                       "</title><style>body{font-family:sans-serif;margin:24px;background:#eef2f7}"
                       "dt{font-weight:bold}iframe{border:1px solid #999;width:420px;height:90px}</style></head><body>"
                       "<h1 id=\"service\">" + html(service) + "</h1><dl id=\"given\">";
    for (const auto &[name, value] : given)
        page += "<dt>" + html(name) + "</dt><dd id=\"" + html(name) + "\">" + html(value) + "</dd>";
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
const char *kJitsiOptionsScript =
    "<script>\n"
    "const list = document.getElementById('given');\n"
    "for (const part of location.hash.replace(/^#/, '').split('&')) {\n"
    "  if (!part) continue;\n"
    "  const at = part.indexOf('=');\n"
    "  const key = decodeURIComponent(at < 0 ? part : part.slice(0, at));\n"
    "  const value = at < 0 ? '' : decodeURIComponent(part.slice(at + 1));\n"
    "  const dt = document.createElement('dt'); dt.textContent = key;\n"
    "  const dd = document.createElement('dd'); dd.id = key; dd.textContent = value;\n"
    "  list.append(dt, dd);\n"
    "}\n"
    "</script>";

} // namespace

FakeMeetings::FakeMeetings(std::string host) : host_(std::move(host))
{
    routeService();
    routeThirdParty();
}

FakeMeetings::~FakeMeetings() { stop(); }

bool FakeMeetings::start()
{
    servicePort_ = service_.bind_to_any_port(host_);
    thirdPartyPort_ = thirdParty_.bind_to_any_port(host_);
    if (servicePort_ <= 0 || thirdPartyPort_ <= 0) return false;
    threads_.emplace_back([this] { service_.listen_after_bind(); });
    threads_.emplace_back([this] { thirdParty_.listen_after_bind(); });
    return true;
}

void FakeMeetings::stop()
{
    service_.stop();
    thirdParty_.stop();
    for (auto &t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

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
        htmlReply(res, meetingPage("BigBlueButton",
                                   {{"meeting", req.get_param_value("meetingID")},
                                    {"fullName", req.get_param_value("fullName")}},
                                   "zoomus://zoom.us/join", thirdPartyOrigin()));
    });
    // A Jitsi room: /{room}#config.…&userInfo.…
    service_.Get(R"(/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) {
        std::string page = meetingPage("Jitsi Meet", {{"room", req.matches[1]}}, "zoomus://zoom.us/join",
                                       thirdPartyOrigin());
        page.insert(page.rfind("</body>"), kJitsiOptionsScript);
        htmlReply(res, page);
    });
}

// The third party asks for the camera, the microphone and the location, and tells its framing page (if any)
// what it got: "camera=granted location=denied".
void FakeMeetings::routeThirdParty()
{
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

} // namespace devserver
