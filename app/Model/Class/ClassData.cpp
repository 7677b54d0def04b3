/*
 * Reads a class record with its three lists of meetings from JSON and writes them back under the
 * same keys. ClassData::fromJson is the entry point and passes each list to listOf together with
 * the meeting type to read. Values whose JSON type may vary stay raw through any, while texts,
 * integers and dates are converted. No state is shared: each reader fills a fresh value and the
 * writers are const. Reader and writer spell the keys separately, so a new field has to be added
 * to both.
 */
#include "Model/Class/ClassData.h"

using namespace vk;

// The id, the switches and the recurrence values stay raw JSON, so 1, "1" and true remain
// different. Code testing a switch such as waitingRoom has to look at its JSON type first.
ZoomMeeting ZoomMeeting::fromJson(const Json& j)
{
    requireObject(j, "zoom meeting");
    ZoomMeeting m;
    m.id = any(j, "id");
    m.classId = any(j, "class_id");
    m.createdBy = any(j, "created_by");
    m.instructorId = any(j, "instructor_id");
    m.meetingId = text(j, "meeting_id");
    m.password = text(j, "password");
    // dateTime is the strict reader, so a meeting without a start time is refused; the class's own
    // stamps use dateTimeOpt instead.
    m.startTime = dateTime(j, "start_time");
    m.endTime = dateTime(j, "end_time");
    m.topic = text(j, "topic");
    m.description = text(j, "description");
    m.attachedFile = text(j, "attached_file");
    // Date, time and duration are held as texts beside startTime and endTime. Nothing here
    // compares them, so the two sets may disagree.
    m.dateOfMeeting = text(j, "date_of_meeting");
    m.timeOfMeeting = text(j, "time_of_meeting");
    m.meetingDuration = text(j, "meeting_duration");
    m.joinBeforeHost = any(j, "join_before_host");
    m.hostVideo = any(j, "host_video");
    m.participantVideo = any(j, "participant_video");
    m.muteUponEntry = any(j, "mute_upon_entry");
    m.waitingRoom = any(j, "waiting_room");
    m.audio = text(j, "audio");
    m.autoRecording = text(j, "auto_recording");
    m.approvalType = text(j, "approval_type");
    m.isRecurring = any(j, "is_recurring");
    m.recurringType = any(j, "recurring_type");
    // The spelling repect belongs to the server's key; correcting it here would stop the value
    // from being found.
    m.recurringRepectDay = any(j, "recurring_repect_day");
    m.recurringEndDate = any(j, "recurring_end_date");
    m.status = any(j, "status");
    m.updatedBy = any(j, "updated_by");
    m.createdAt = dateTime(j, "created_at");
    m.updatedAt = dateTime(j, "updated_at");
    return m;
}

// The ordered JSON type keeps insertion order, so the order of these assignments is the key order
// of the output. Each assignment creates its key even when the member holds no value.
OJson ZoomMeeting::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["class_id"] = out(classId);
    o["created_by"] = out(createdBy);
    o["instructor_id"] = out(instructorId);
    o["meeting_id"] = out(meetingId);
    o["password"] = out(password);
    // Filled after fromJson, but a meeting built in code may leave it empty, so the optional
    // itself is handed to out.
    o["start_time"] = out(startTime);
    o["end_time"] = out(endTime);
    o["topic"] = out(topic);
    o["description"] = out(description);
    o["attached_file"] = out(attachedFile);
    o["date_of_meeting"] = out(dateOfMeeting);
    o["time_of_meeting"] = out(timeOfMeeting);
    o["meeting_duration"] = out(meetingDuration);
    o["join_before_host"] = out(joinBeforeHost);
    o["host_video"] = out(hostVideo);
    o["participant_video"] = out(participantVideo);
    o["mute_upon_entry"] = out(muteUponEntry);
    o["waiting_room"] = out(waitingRoom);
    o["audio"] = out(audio);
    o["auto_recording"] = out(autoRecording);
    o["approval_type"] = out(approvalType);
    o["is_recurring"] = out(isRecurring);
    o["recurring_type"] = out(recurringType);
    o["recurring_repect_day"] = out(recurringRepectDay);
    o["recurring_end_date"] = out(recurringEndDate);
    o["status"] = out(status);
    o["updated_by"] = out(updatedBy);
    o["created_at"] = out(createdAt);
    o["updated_at"] = out(updatedAt);
    return o;
}

// Unlike the Zoom reader, this one keeps description raw and has no start or end DateTime: the
// start comes as the texts date, time and datetime. Only the two stamps at the end go through
// dateTime.
BbbMeeting BbbMeeting::fromJson(const Json& j)
{
    requireObject(j, "bbb meeting");
    BbbMeeting m;
    m.id = any(j, "id");
    m.createdBy = any(j, "created_by");
    m.instructorId = any(j, "instructor_id");
    m.classId = any(j, "class_id");
    m.meetingId = text(j, "meeting_id");
    m.topic = text(j, "topic");
    m.description = any(j, "description");
    m.attendeePassword = text(j, "attendee_password");
    m.moderatorPassword = text(j, "moderator_password");
    m.date = text(j, "date");
    m.time = text(j, "time");
    // Text, so convert it before doing arithmetic: a start of "1700000000" with a duration of 60
    // minutes ends at 1700003600.
    m.datetime = text(j, "datetime");
    m.welcomeMessage = any(j, "welcome_message");
    m.dialNumber = any(j, "dial_number");
    m.maxParticipants = any(j, "max_participants");
    m.logoutUrl = any(j, "logout_url");
    m.record = any(j, "record");
    m.duration = any(j, "duration");
    m.isBreakout = any(j, "is_breakout");
    m.moderatorOnlyMessage = any(j, "moderator_only_message");
    m.autoStartRecording = any(j, "auto_start_recording");
    m.allowStartStopRecording = any(j, "allow_start_stop_recording");
    // Stored apart from webcams_only_for_moderator below; neither value fills in for the other.
    m.webcamsOnlyRorModerator = any(j, "webcams_only_ror_moderator");
    m.logo = text(j, "logo");
    m.copyright = text(j, "copyright");
    m.muteOnStart = any(j, "mute_on_start");
    m.webcamsOnlyForModerator = any(j, "webcams_only_for_moderator");
    m.lockSettingsDisableCam = any(j, "lock_settings_disable_cam");
    m.lockSettingsDisableMic = any(j, "lock_settings_disable_mic");
    m.lockSettingsLockOnJoin = any(j, "lock_settings_lock_on_join");
    m.lockSettingsLockOnJoinConfigurable = any(j, "lock_settings_lock_on_join_configurable");
    m.joinViaHtml5 = any(j, "join_via_html5");
    m.lockSettingsDisablePrivateChat = any(j, "lock_settings_disable_private_chat");
    m.lockSettingsDisablePublicChat = any(j, "lock_settings_disable_public_chat");
    m.lockSettingsDisableNote = any(j, "lock_settings_disable_note");
    m.lockSettingsLockedLayout = any(j, "lock_settings_locked_layout");
    // This key and the sock key after it are likewise separate from their lock_on_join namesakes,
    // so a value sent under one spelling doesn't reach the other member.
    m.lockSettingsLockOnOin = any(j, "lock_settings_lock_on_oin");
    m.lockSettingsSockOnJoinConfigurable = any(j, "lock_settings_sock_on_join_configurable");
    m.guestPolicy = text(j, "guest_policy");
    m.redirect = any(j, "redirect");
    // html_5 is a different key from html5 above, and the member's trailing _5 keeps the two C++
    // names distinct.
    m.joinViaHtml_5 = any(j, "join_via_html_5");
    m.state = text(j, "state");
    m.createdAt = dateTime(j, "created_at");
    m.updatedAt = dateTime(j, "updated_at");
    return m;
}

// Both spellings of the doubled keys are written, so each value read goes back under its own name.
// Merging two members would drop a key or overwrite a value.
OJson BbbMeeting::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["created_by"] = out(createdBy);
    o["instructor_id"] = out(instructorId);
    o["class_id"] = out(classId);
    o["meeting_id"] = out(meetingId);
    o["topic"] = out(topic);
    o["description"] = out(description);
    o["attendee_password"] = out(attendeePassword);
    o["moderator_password"] = out(moderatorPassword);
    o["date"] = out(date);
    o["time"] = out(time);
    o["datetime"] = out(datetime);
    o["welcome_message"] = out(welcomeMessage);
    o["dial_number"] = out(dialNumber);
    o["max_participants"] = out(maxParticipants);
    o["logout_url"] = out(logoutUrl);
    o["record"] = out(record);
    o["duration"] = out(duration);
    o["is_breakout"] = out(isBreakout);
    o["moderator_only_message"] = out(moderatorOnlyMessage);
    o["auto_start_recording"] = out(autoStartRecording);
    o["allow_start_stop_recording"] = out(allowStartStopRecording);
    o["webcams_only_ror_moderator"] = out(webcamsOnlyRorModerator);
    o["logo"] = out(logo);
    o["copyright"] = out(copyright);
    o["mute_on_start"] = out(muteOnStart);
    o["webcams_only_for_moderator"] = out(webcamsOnlyForModerator);
    o["lock_settings_disable_cam"] = out(lockSettingsDisableCam);
    o["lock_settings_disable_mic"] = out(lockSettingsDisableMic);
    o["lock_settings_lock_on_join"] = out(lockSettingsLockOnJoin);
    o["lock_settings_lock_on_join_configurable"] = out(lockSettingsLockOnJoinConfigurable);
    o["join_via_html5"] = out(joinViaHtml5);
    o["lock_settings_disable_private_chat"] = out(lockSettingsDisablePrivateChat);
    o["lock_settings_disable_public_chat"] = out(lockSettingsDisablePublicChat);
    o["lock_settings_disable_note"] = out(lockSettingsDisableNote);
    o["lock_settings_locked_layout"] = out(lockSettingsLockedLayout);
    o["lock_settings_lock_on_oin"] = out(lockSettingsLockOnOin);
    o["lock_settings_sock_on_join_configurable"] = out(lockSettingsSockOnJoinConfigurable);
    o["guest_policy"] = out(guestPolicy);
    o["redirect"] = out(redirect);
    o["join_via_html_5"] = out(joinViaHtml_5);
    o["state"] = out(state);
    o["created_at"] = out(createdAt);
    o["updated_at"] = out(updatedAt);
    return o;
}

// The ids and the duration go through jsonInt here rather than staying raw, so callers get typed
// integers but must test each optional before use.
JitsiMeeting JitsiMeeting::fromJson(const Json& j)
{
    requireObject(j, "jitsi meeting");
    JitsiMeeting m;
    m.id = jsonInt(j, "id");
    m.createdBy = jsonInt(j, "created_by");
    m.instructorId = jsonInt(j, "instructor_id");
    m.classId = jsonInt(j, "class_id");
    m.meetingId = text(j, "meeting_id");
    m.topic = text(j, "topic");
    m.description = text(j, "description");
    m.date = text(j, "date");
    m.time = text(j, "time");
    m.datetime = text(j, "datetime");
    m.createdAt = dateTime(j, "created_at");
    m.updatedAt = dateTime(j, "updated_at");
    // A number here, whereas Zoom's meetingDuration is text and the BbbMeeting duration is raw
    // JSON; code handling all three has to convert each in its own way.
    m.duration = jsonInt(j, "duration");
    return m;
}

OJson JitsiMeeting::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["created_by"] = out(createdBy);
    o["instructor_id"] = out(instructorId);
    o["class_id"] = out(classId);
    o["meeting_id"] = out(meetingId);
    o["topic"] = out(topic);
    o["description"] = out(description);
    o["date"] = out(date);
    o["time"] = out(time);
    o["datetime"] = out(datetime);
    o["created_at"] = out(createdAt);
    o["updated_at"] = out(updatedAt);
    o["duration"] = out(duration);
    return o;
}

// The class's own fields are read before the meetings, so a bad title or date throws before any
// meeting is parsed. The result is returned by value, so a throw leaves the caller no partial
// class.
ClassData ClassData::fromJson(const Json& j)
{
    requireObject(j, "class");
    ClassData c;
    c.id = any(j, "id");
    c.title = any(j, "title");
    // null and {"en": "Algebra"} pass, while a plain "Algebra" or an array throws.
    if (!c.title.is_null() && !c.title.is_object())
        throw RecordError("title: expected an object");
    c.duration = text(j, "duration");
    c.categoryId = any(j, "category_id");
    c.subCategoryId = any(j, "sub_category_id");
    c.fees = any(j, "fees");
    c.type = any(j, "type");
    // startDate and endDate are plain members that can't express absence, hence the strict reader;
    // created_at and updated_at below are optional.
    c.startDate = dateTime(j, "start_date");
    c.endDate = dateTime(j, "end_date");
    c.time = text(j, "time");
    c.image = text(j, "image");
    // Copied without a check against the known host names, so code choosing a meeting list by it
    // needs a branch for other values and for none.
    c.host = text(j, "host");
    c.langId = any(j, "lang_id");
    c.status = any(j, "status");
    c.createdAt = dateTimeOpt(j, "created_at");
    c.updatedAt = dateTimeOpt(j, "updated_at");
    c.totalClass = any(j, "total_class");
    // All three lists are read whatever host says. The optional around each vector can tell an
    // absent list from an empty one.
    c.zoomMeetings = listOf<ZoomMeeting>(j, "zoom_meetings");
    c.bbbMeetings = listOf<BbbMeeting>(j, "bbb_meetings");
    c.jitsiMeetings = listOf<JitsiMeeting>(j, "jitsi_meetings");
    return c;
}

OJson ClassData::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["title"] = out(title);
    o["duration"] = out(duration);
    o["category_id"] = out(categoryId);
    o["sub_category_id"] = out(subCategoryId);
    o["fees"] = out(fees);
    o["type"] = out(type);
    // The time of day is dropped: a start of 1 May 2024 10:30 is written as 1 May 2024, so writing
    // and rereading a class can change its start. The time text below is a separate member and
    // isn't derived from it.
    o["start_date"] = startDate.dateOnly();
    o["end_date"] = endDate.dateOnly();
    o["time"] = out(time);
    o["image"] = out(image);
    o["host"] = out(host);
    o["lang_id"] = out(langId);
    o["status"] = out(status);
    o["created_at"] = out(createdAt);
    o["updated_at"] = out(updatedAt);
    o["total_class"] = out(totalClass);
    // outList takes the optional vector itself, so no test for a value is needed here, and the key
    // is created in either case.
    o["zoom_meetings"] = outList(zoomMeetings);
    o["bbb_meetings"] = outList(bbbMeetings);
    o["jitsi_meetings"] = outList(jitsiMeetings);
    return o;
}
