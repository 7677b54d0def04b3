/*
 * Reads a user profile from JSON and writes it back under the same keys. User::fromJson picks a
 * reader to suit each member: text and jsonInt where the type is fixed, any where it is left open,
 * and textForm or realByTextOpt where the value is converted. The position and branch members pass
 * through checkPosition, which runs UserPosition::fromJson and drops the result. User::toJson
 * writes the kept members in a fixed order.
 */
#include "Model/User/User.h"

using namespace vk;

// Besides filling a record, this serves as the shape test behind checkPosition: an error thrown
// here is what rejects a bad position or branch.
UserPosition UserPosition::fromJson(const Json& j)
{
    requireObject(j, "position");
    UserPosition p;
    p.name = text(j, "name");
    p.code = text(j, "code");
    p.group = text(j, "group");
    p.order = jsonInt(j, "order");
    p.lmsId = jsonInt(j, "lms_id");
    return p;
}

OJson UserPosition::toJson() const
{
    OJson o;
    o["name"] = out(name);
    o["code"] = out(code);
    o["group"] = out(group);
    o["order"] = out(order);
    o["lms_id"] = out(lmsId);
    return o;
}

namespace {

// `position` and `branch`: an array is accepted as is; anything else present must be a position.
void checkPosition(const Json& j, const char* key)
{
    // A null returns early just as an array does, so either key may be missing. For example, []
    // passes untouched, {"order": 3} is read as a UserPosition, and a plain text such as "Manager"
    // goes on to objectOpt and is refused.
    const Json& v = field(j, key);
    if (v.is_null() || v.is_array())
        return;
    (void)objectOpt<UserPosition>(j, key);
}

}  // namespace

// Fills a local User and returns it at the end, so a reader that throws leaves the caller without
// a half-filled record. The key names are spelled here and again in toJson, so a new or renamed
// member has to change in both.
User User::fromJson(const Json& j)
{
    requireObject(j, "user");
    User u;
    u.id = jsonInt(j, "id");
    u.roleId = any(j, "role_id");
    u.name = text(j, "name");
    u.photo = text(j, "photo");
    // Since image is a plain string and not an optional, an absent image and an empty one look the
    // same after reading.
    u.image = textOr(j, "image", "");
    u.avatar = text(j, "avatar");
    u.notificationPreference = text(j, "notification_preference");
    u.isActive = any(j, "is_active");
    u.username = text(j, "username");
    u.email = text(j, "email");
    // Null is filtered out first so that emailVerify stays empty. Other values are kept as text:
    // the number 1 becomes "1".
    if (const Json& v = field(j, "email_verify"); !v.is_null())
        u.emailVerify = textForm(v);
    u.headline = text(j, "headline");
    u.phone = text(j, "phone");
    // These members are held as raw JSON, so a number or a text passes without an error and code
    // that uses one must test its type before converting it.
    u.address = any(j, "address");
    u.city = any(j, "city");
    u.country = any(j, "country");
    u.state = any(j, "state");
    u.zip = any(j, "zip");
    u.dob = any(j, "dob");
    u.about = text(j, "about");
    u.shortDetails = text(j, "short_details");
    u.facebook = any(j, "facebook");
    u.twitter = any(j, "twitter");
    u.linkedin = any(j, "linkedin");
    u.instagram = any(j, "instagram");
    u.youtube = any(j, "youtube");
    u.subscribe = any(j, "subscribe");
    u.provider = any(j, "provider");
    u.providerId = any(j, "provider_id");
    u.languageId = text(j, "language_id");
    u.languageCode = text(j, "language_code");
    u.languageName = text(j, "language_name");
    u.status = any(j, "status");
    // The balance is not converted: 12.5 and "12.5" stay different values, and arithmetic has to
    // handle both.
    u.balance = any(j, "balance");
    u.currencyId = any(j, "currency_id");
    u.specialCommission = any(j, "special_commission");
    u.payout = text(j, "payout");
    u.payoutIcon = text(j, "payout_icon");
    u.payoutEmail = text(j, "payout_email");
    u.referral = text(j, "referral");
    u.addedBy = any(j, "added_by");
    u.zoomApiKeyOfUser = text(j, "zoom_api_key_of_user");
    // The key has to be spelled the same here and in toJson; another spelling would look up a
    // different member.
    u.zoomApiSerectOfUser = text(j, "zoom_api_serect_of_user");
    u.bankName = any(j, "bank_name");
    u.branchName = any(j, "branch_name");
    u.bankAccountNumber = any(j, "bank_account_number");
    u.accountHolderName = any(j, "account_holder_name");
    u.bankType = any(j, "bank_type");
    u.subscriptionMethod = any(j, "subscription_method");
    u.subscriptionApiKey = any(j, "subscription_api_key");
    u.subscriptionApiStatus = any(j, "subscription_api_status");
    // Reading through the text form lets the number 4.5 and the text "4.5" give the same rating.
    u.totalRating = realByTextOpt(j, "total_rating");
    u.languageRtl = any(j, "language_rtl");
    u.firstName = text(j, "first_name");
    u.lastName = text(j, "last_name");
    // Neither value is stored, yet a failed check here still discards the whole user read so far.
    checkPosition(j, "position");
    checkPosition(j, "branch");
    return u;
}

OJson User::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["role_id"] = out(roleId);
    o["name"] = out(name);
    o["photo"] = out(photo);
    // Assigned directly because it is never empty in the optional sense; a user read without an
    // image is written with "" here.
    o["image"] = image;
    o["avatar"] = out(avatar);
    o["notification_preference"] = out(notificationPreference);
    o["is_active"] = out(isActive);
    o["username"] = out(username);
    o["email"] = out(email);
    // Written from the stored text, so a value that arrived as the number 1 leaves as "1".
    o["email_verify"] = out(emailVerify);
    o["headline"] = out(headline);
    o["phone"] = out(phone);
    o["address"] = out(address);
    o["city"] = out(city);
    o["country"] = out(country);
    o["state"] = out(state);
    o["zip"] = out(zip);
    o["dob"] = out(dob);
    o["about"] = out(about);
    o["short_details"] = out(shortDetails);
    o["facebook"] = out(facebook);
    o["twitter"] = out(twitter);
    o["linkedin"] = out(linkedin);
    o["instagram"] = out(instagram);
    o["youtube"] = out(youtube);
    o["subscribe"] = out(subscribe);
    o["provider"] = out(provider);
    o["provider_id"] = out(providerId);
    o["language_id"] = out(languageId);
    o["language_code"] = out(languageCode);
    o["language_name"] = out(languageName);
    o["status"] = out(status);
    o["balance"] = out(balance);
    o["currency_id"] = out(currencyId);
    o["special_commission"] = out(specialCommission);
    o["payout"] = out(payout);
    o["payout_icon"] = out(payoutIcon);
    o["payout_email"] = out(payoutEmail);
    o["referral"] = out(referral);
    o["added_by"] = out(addedBy);
    o["zoom_api_key_of_user"] = out(zoomApiKeyOfUser);
    o["zoom_api_serect_of_user"] = out(zoomApiSerectOfUser);
    o["bank_name"] = out(bankName);
    o["branch_name"] = out(branchName);
    o["bank_account_number"] = out(bankAccountNumber);
    o["account_holder_name"] = out(accountHolderName);
    o["bank_type"] = out(bankType);
    o["subscription_method"] = out(subscriptionMethod);
    o["subscription_api_key"] = out(subscriptionApiKey);
    o["subscription_api_status"] = out(subscriptionApiStatus);
    o["total_rating"] = out(totalRating);
    o["language_rtl"] = out(languageRtl);
    o["first_name"] = out(firstName);
    o["last_name"] = out(lastName);
    return o;
}
