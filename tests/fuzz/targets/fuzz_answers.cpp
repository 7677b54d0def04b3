// The server's answer envelope and its messages, and the translation table inside it. The first byte
// chooses the reader. Only RecordError (a record that does not read) and UnreadableAnswer (a body that is
// not JSON) may leave a reader; a table that reads must be usable as the interface's texts.
#include <QByteArray>
#include <QString>

#include "FuzzSupport.h"
#include "Model/Settings/Language.h"
#include "Service/RemoteServices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const nlohmann::json envelope = RemoteServices::parseLenient(body);
    if (envelope.is_discarded()) {
        try {
            (void)RemoteServices::decode(body);
            fuzz::fault("a body that is not JSON was decoded", body.toStdString());
        } catch (const UnreadableAnswer&) {
        }
        return 0;
    }
    const QString message = RemoteServices::messageOf(envelope);
    const nlohmann::json& payload = RemoteServices::dataOf(envelope);
    // A text message reaches the screen as it came (the same text after the round through QString).
    if (envelope.is_object() && envelope.contains("message") && envelope["message"].is_string()) {
        const std::string sent = envelope["message"].get<std::string>();
        if (message != QString::fromStdString(sent))
            fuzz::fault("the message changed on its way", envelope.dump());
    } else if (!message.isEmpty()) {
        fuzz::fault("a message that is not a text was shown", envelope.dump());
    }
    if (data[0] % 2 == 1) {
        fuzz::readOnly([&] {
            const LanguageData table = LanguageData::fromJson(payload);
            for (const auto& [key, text] : table.lang)
                (void)(QString::fromStdString(key).size() + QString::fromStdString(text).size());
            (void)table.isRtl();
            (void)table.toJson().dump();
        });
    }
    return 0;
}
