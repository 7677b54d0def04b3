// A live class (the `class` member of a course) and its meetings on Zoom, BigBlueButton and Jitsi.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utils/ValueKinds.h"

struct ZoomMeeting {
    nlohmann::json id;
    nlohmann::json classId;
    nlohmann::json createdBy;
    nlohmann::json instructorId;
    std::optional<std::string> meetingId;  // the Zoom meeting number
    std::optional<std::string> password;
    std::optional<vk::DateTime> startTime;  // required when read
    std::optional<vk::DateTime> endTime;    // required when read
    std::optional<std::string> topic;
    std::optional<std::string> description;
    std::optional<std::string> attachedFile;
    std::optional<std::string> dateOfMeeting;
    std::optional<std::string> timeOfMeeting;
    std::optional<std::string> meetingDuration;  // minutes, decimal text
    nlohmann::json joinBeforeHost;
    nlohmann::json hostVideo;
    nlohmann::json participantVideo;
    nlohmann::json muteUponEntry;
    nlohmann::json waitingRoom;
    std::optional<std::string> audio;
    std::optional<std::string> autoRecording;
    std::optional<std::string> approvalType;
    nlohmann::json isRecurring;
    nlohmann::json recurringType;
    nlohmann::json recurringRepectDay;
    nlohmann::json recurringEndDate;
    nlohmann::json status;
    nlohmann::json updatedBy;
    std::optional<vk::DateTime> createdAt;  // required when read
    std::optional<vk::DateTime> updatedAt;  // required when read

    static ZoomMeeting fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// Key names follow the server exactly, including its misspelt keys, which are separate fields
// next to their correctly spelt namesakes.
struct BbbMeeting {
    nlohmann::json id;
    nlohmann::json createdBy;
    nlohmann::json instructorId;
    nlohmann::json classId;
    std::optional<std::string> meetingId;
    std::optional<std::string> topic;
    nlohmann::json description;
    std::optional<std::string> attendeePassword;
    std::optional<std::string> moderatorPassword;
    std::optional<std::string> date;
    std::optional<std::string> time;
    std::optional<std::string> datetime;  // start, seconds since 1970-01-01 UTC
    nlohmann::json welcomeMessage;
    nlohmann::json dialNumber;
    nlohmann::json maxParticipants;
    nlohmann::json logoutUrl;
    nlohmann::json record;
    nlohmann::json duration;  // minutes
    nlohmann::json isBreakout;
    nlohmann::json moderatorOnlyMessage;
    nlohmann::json autoStartRecording;
    nlohmann::json allowStartStopRecording;
    nlohmann::json webcamsOnlyRorModerator;
    std::optional<std::string> logo;
    std::optional<std::string> copyright;
    nlohmann::json muteOnStart;
    nlohmann::json webcamsOnlyForModerator;
    nlohmann::json lockSettingsDisableCam;
    nlohmann::json lockSettingsDisableMic;
    nlohmann::json lockSettingsLockOnJoin;
    nlohmann::json lockSettingsLockOnJoinConfigurable;
    nlohmann::json joinViaHtml5;
    nlohmann::json lockSettingsDisablePrivateChat;
    nlohmann::json lockSettingsDisablePublicChat;
    nlohmann::json lockSettingsDisableNote;
    nlohmann::json lockSettingsLockedLayout;
    nlohmann::json lockSettingsLockOnOin;
    nlohmann::json lockSettingsSockOnJoinConfigurable;
    std::optional<std::string> guestPolicy;
    nlohmann::json redirect;
    nlohmann::json joinViaHtml_5;
    std::optional<std::string> state;
    std::optional<vk::DateTime> createdAt;  // required when read
    std::optional<vk::DateTime> updatedAt;  // required when read

    static BbbMeeting fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct JitsiMeeting {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> createdBy;
    std::optional<std::int64_t> instructorId;
    std::optional<std::int64_t> classId;
    std::optional<std::string> meetingId;  // the room name
    std::optional<std::string> topic;
    std::optional<std::string> description;
    std::optional<std::string> date;
    std::optional<std::string> time;
    std::optional<std::string> datetime;  // start, seconds since 1970-01-01 UTC
    std::optional<vk::DateTime> createdAt;  // required when read
    std::optional<vk::DateTime> updatedAt;  // required when read
    std::optional<std::int64_t> duration;   // minutes

    static JitsiMeeting fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct ClassData {
    nlohmann::json id;
    nlohmann::json title;  // an object (e.g. per-language titles) or null
    std::optional<std::string> duration;
    nlohmann::json categoryId;
    nlohmann::json subCategoryId;
    nlohmann::json fees;
    nlohmann::json type;
    vk::DateTime startDate;  // required; written as the date alone
    vk::DateTime endDate;    // required; written as the date alone
    std::optional<std::string> time;
    std::optional<std::string> image;
    std::optional<std::string> host;  // "Zoom", "BBB" or "Jitsi"
    nlohmann::json langId;
    nlohmann::json status;
    std::optional<vk::DateTime> createdAt;
    std::optional<vk::DateTime> updatedAt;
    nlohmann::json totalClass;
    std::optional<std::vector<ZoomMeeting>> zoomMeetings;
    std::optional<std::vector<BbbMeeting>> bbbMeetings;
    std::optional<std::vector<JitsiMeeting>> jitsiMeetings;

    static ClassData fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};
