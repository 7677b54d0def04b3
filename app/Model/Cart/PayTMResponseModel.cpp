/*
 * Turns the reply of the PayTM order call into nested records, lets a caller pull out the
 * transaction token, and writes the records back. Text enters through payTMResponseModelFromJson
 * and descends from the reply to Paytm, then to Head and Body, and from Body to ResultInfo. The
 * nested parts are optional at each level, so txnToken has to test the whole chain before it
 * reads.
 */
#include "Model/Cart/PayTMResponseModel.h"

using namespace vk;

ResultInfo ResultInfo::fromJson(const Json& j)
{
    requireObject(j, "resultInfo");
    ResultInfo r;
    r.resultStatus = text(j, "resultStatus");
    r.resultCode = text(j, "resultCode");
    r.resultMsg = text(j, "resultMsg");
    return r;
}

OJson ResultInfo::toJson() const
{
    OJson o;
    o["resultStatus"] = out(resultStatus);
    o["resultCode"] = out(resultCode);
    o["resultMsg"] = out(resultMsg);
    return o;
}

Head Head::fromJson(const Json& j)
{
    requireObject(j, "head");
    Head h;
    h.responseTimestamp = text(j, "responseTimestamp");
    h.version = text(j, "version");
    h.signature = text(j, "signature");
    return h;
}

OJson Head::toJson() const
{
    OJson o;
    o["responseTimestamp"] = out(responseTimestamp);
    o["version"] = out(version);
    o["signature"] = out(signature);
    return o;
}

Body Body::fromJson(const Json& j)
{
    requireObject(j, "body");
    Body b;
    b.resultInfo = objectOpt<ResultInfo>(j, "resultInfo");
    b.txnToken = text(j, "txnToken");
    b.isPromoCodeValid = jsonBool(j, "isPromoCodeValid");
    b.authenticated = jsonBool(j, "authenticated");
    return b;
}

OJson Body::toJson() const
{
    OJson o;
    // Skipping this key can't leave the output null, because the assignments below always create
    // theirs.
    if (resultInfo)
        o["resultInfo"] = resultInfo->toJson();
    o["txnToken"] = out(txnToken);
    o["isPromoCodeValid"] = out(isPromoCodeValid);
    o["authenticated"] = out(authenticated);
    return o;
}

Paytm Paytm::fromJson(const Json& j)
{
    requireObject(j, "paytm");
    Paytm p;
    p.head = objectOpt<Head>(j, "head");
    p.body = objectOpt<Body>(j, "body");
    return p;
}

OJson Paytm::toJson() const
{
    // Both members may be absent, and a default-constructed value would then print as null;
    // object() makes it {}.
    OJson o = OJson::object();
    if (head)
        o["head"] = head->toJson();
    if (body)
        o["body"] = body->toJson();
    return o;
}

std::string PayTMResponseModel::txnToken() const
{
    // Each test guards the dereference after it, so the order matters. success isn't consulted,
    // and the caller can't tell a missing token from an empty one.
    if (paytm && paytm->body && paytm->body->txnToken)
        return *paytm->body->txnToken;
    return {};
}

PayTMResponseModel PayTMResponseModel::fromJson(const Json& j)
{
    requireObject(j, "paytm reply");
    PayTMResponseModel m;
    m.success = jsonBool(j, "success");
    m.paytm = objectOpt<Paytm>(j, "paytm");
    m.message = text(j, "message");
    return m;
}

OJson PayTMResponseModel::toJson() const
{
    OJson o;
    o["success"] = out(success);
    if (paytm)
        o["paytm"] = paytm->toJson();
    o["message"] = out(message);
    return o;
}

// The parameter hides the helper text() inside this body.
PayTMResponseModel payTMResponseModelFromJson(std::string_view text)
{
    return PayTMResponseModel::fromJson(parseText(text));
}
