// lms-devserver: a demo LMS server for the Vellora client, on loopback.
#include "app.hpp"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: lms-devserver [--host 127.0.0.1] [--port N] [--data-dir DIR] [--reset] [--https]\n"
                 "                     [--api-key KEY] [--seed-courses N]\n");
}

// Accepts a number only when it fills the whole argument, and leaves out unchanged on failure. For
// "80x", stoi reads 80 and sets n to 2, and s[2] is not the terminator, so the result is false.
// Empty, non-numeric and overflowing text makes stoi throw, which also ends in false.
bool parseInt(const char *s, int &out)
{
    try {
        std::size_t n = 0;
        int v = std::stoi(s, &n);
        if (s[n] != '\0') return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Returns 0 after a signal or --help, 1 when something cannot start and 2 for a bad command line.
int main(int argc, char **argv)
{
    devserver::Options opts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value, so the loop does not read it as an option. The next argument is
        // taken whatever it looks like: "--host --reset" makes "--reset" the host.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "missing value for %s\n", a.c_str());
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--host") {
            opts.host = value();
        } else if (a == "--port") {
            // Port 0 passes this check; negative numbers and those above 65535 do not.
            if (!parseInt(value(), opts.port) || opts.port < 0 || opts.port > 65535) {
                std::fprintf(stderr, "invalid port\n");
                return 2;
            }
        } else if (a == "--data-dir") {
            opts.dataDir = value();
        } else if (a == "--reset") {
            opts.reset = true;
        } else if (a == "--https") {
            opts.https = true;
        } else if (a == "--api-key") {
            opts.apiKey = value();
        } else if (a == "--seed-courses") {
            if (!parseInt(value(), opts.seedCourses) || opts.seedCourses < 0) {
                std::fprintf(stderr, "invalid course count\n");
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }

    // SIGTERM/SIGINT are taken by sigwait() on the main thread; every other thread inherits the mask.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGTERM);
    sigaddset(&sigs, SIGINT);
    // Has to come before the first thread starts, since threads copy the mask of their creator. A
    // thread with these signals unblocked could receive one and end the process by the default
    // action, without app.stop().
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
    // Writing to a connection that the peer has closed then fails with an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    devserver::App app(opts);
    try {
        app.init();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "lms-devserver: %s\n", e.what());
        return 1;
    }
    if (app.bindPort() <= 0) {
        std::fprintf(stderr, "lms-devserver: cannot bind %s:%d\n", opts.host.c_str(), opts.port);
        return 1;
    }

    if (!app.startProviders()) {
        std::fprintf(stderr, "lms-devserver: cannot start the payment providers\n");
        return 1;
    }
    std::fprintf(stderr, "lms-devserver: payment providers: paystack %s, sslcommerz %s, stripe %s, razorpay %s, paypal %s, instamojo %s, paytm %s\n",
                 app.providers().paystackOrigin().c_str(), app.providers().sslcommerzOrigin().c_str(),
                 app.providers().stripeOrigin().c_str(), app.providers().razorpayOrigin().c_str(),
                 app.providers().paypalOrigin().c_str(), app.providers().instamojoOrigin().c_str(),
                 app.providers().paytmOrigin().c_str());
    if (!app.startMeetings()) {
        std::fprintf(stderr, "lms-devserver: cannot start the meeting services\n");
        return 1;
    }
    std::fprintf(stderr, "lms-devserver: meeting services: %s, third party %s\n", app.meetings()->origin().c_str(),
                 app.meetings()->thirdPartyOrigin().c_str());
    // Started last: the error returns above leave main with no joinable std::thread, whose
    // destructor would terminate the program.
    std::thread serveThread([&] { app.serve(); });
    // This line goes to stdout and all other messages to stderr, so a parent process can read the
    // address from it. std::endl flushes it at once, even into a pipe.
    std::cout << "lms-devserver listening on " << app.origin() << std::endl;

    int sig = 0;
    sigwait(&sigs, &sig);
    std::fprintf(stderr, "lms-devserver: stopping (signal %d)\n", sig);
    // stop() comes before join(), which waits until serve() has returned.
    app.stop();
    serveThread.join();
    return 0;
}
