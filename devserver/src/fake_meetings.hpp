// Stand-ins for the meeting services, on loopback listeners of their own (so on origins other than the LMS
// server's): Zoom's web client join page, BigBlueButton's join page and a Jitsi room (with the small external
// interface a page embeds a room through), and a third party's page. Every meeting page asks for the camera and
// microphone and shows what it got; the third party's page, framed by each meeting page, asks for the camera and
// the location.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>

#include <string>
#include <thread>
#include <vector>

namespace devserver {

class FakeMeetings {
public:
    explicit FakeMeetings(std::string host);
    ~FakeMeetings();

    // Binds both listeners on free ports and serves each on its own thread; false when one cannot bind.
    bool start();
    void stop();

    // The meeting services' origin (Zoom's web host, the BigBlueButton and Jitsi server).
    std::string origin() const { return origin(servicePort_); }
    std::string thirdPartyOrigin() const { return origin(thirdPartyPort_); }
    // What each meeting page got (camera and microphone, the third party's answers), as the page told it:
    // [{"service", "address", "outcome"}], oldest first.
    nlohmann::ordered_json outcomes() const;

private:
    std::string origin(int port) const { return "http://" + host_ + ":" + std::to_string(port); }
    void routeService();
    void routeThirdParty();

    std::string host_;
    httplib::Server service_, thirdParty_;
    int servicePort_ = 0, thirdPartyPort_ = 0;
    std::vector<std::thread> threads_;
    mutable std::mutex outcomesMutex_;
    nlohmann::ordered_json outcomes_ = nlohmann::ordered_json::array();
};

} // namespace devserver
