// Text written into the stand-ins' HTML pages, escaped for an element's content or an attribute's value.
#pragma once

#include <string>

namespace devserver {

inline std::string html(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace devserver
