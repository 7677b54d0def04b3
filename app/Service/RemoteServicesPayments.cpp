// The checkout's endpoints: saved billing addresses, the gateway list, the order and the payment report.
#include "RemoteServices.h"

#include "Model/Cart/MyAddress.h"
#include "Model/Cart/PaymentListModel.h"

// The Reply tells how the server answered and the optional carries the list, so a refusal still
// brings its message, with nullopt in place of the addresses.
QCoro::Task<std::pair<RemoteServices::Reply, std::optional<std::vector<MyAddress>>>> RemoteServices::getMyAddress() {
  const HttpAnswer answer = co_await Http::get(QStringLiteral("/my-billing-address"), HeaderGroup::WithToken);
  // An error body need not be JSON, so it is parsed leniently; messageText gives an empty text for
  // whatever is not an object.
  if (answer.status != 200) co_return {Reply{false, messageText(parseLenient(answer.body))}, std::nullopt};
  const nlohmann::json body = decode(answer.body);
  co_return {Reply{true, messageOf(body)}, read([&] {
               const nlohmann::json& data = dataOf(body);
               // Checked before the loop because iterating other JSON values also works: null
               // would pass for an empty list, and an object would be walked value by value.
               if (!data.is_array()) throw vk::RecordError("the billing addresses are not a list");
               std::vector<MyAddress> out;
               // An exception from one element leaves the lambda before it returns, so no partial
               // list comes out.
               for (const auto& element : data) out.push_back(MyAddress::fromJson(element));
               return out;
             })};
}

QCoro::Task<std::optional<std::vector<PaymentListModel>>> RemoteServices::getPaymentList() {
  const HttpAnswer answer = co_await Http::get(QStringLiteral("/payment-gateways"), HeaderGroup::WithoutToken);
  if (answer.status != 200) co_return std::nullopt;
  const nlohmann::json body = decode(answer.body);
  co_return read([&] { return paymentListFromJson(dataOf(body)); });
}

// Hands back the raw answer whatever its status, as the three calls below do; the caller has to
// check the status and read the body.
QCoro::Task<HttpAnswer> RemoteServices::makeOrder(QList<QPair<QString, QString>> fields) {
  co_return co_await Http::postForm(QStringLiteral("/make-order"), std::move(fields), HeaderGroup::Hand);
}

QCoro::Task<HttpAnswer> RemoteServices::makePayment(QString gateway, QString response) {
  QList<QPair<QString, QString>> fields;
  fields.append({QStringLiteral("response"), response});
  // The gateway becomes a segment of the path, so it is encoded: a slash or question mark in it
  // must not change the address.
  co_return co_await Http::postForm(QStringLiteral("/make-payment/") + Http::encode(gateway), std::move(fields),
                                    HeaderGroup::Hand);
}

QCoro::Task<HttpAnswer> RemoteServices::makeOrderSsl(QString tracking) {
  nlohmann::json body = nlohmann::json::object();
  // toStdString gives UTF-8, which dump() needs: it throws on text that is not valid UTF-8.
  body["tracking_id"] = tracking.toStdString();
  co_return co_await Http::postJson(QStringLiteral("/make-order-ssl"), QByteArray::fromStdString(body.dump()),
                                    HeaderGroup::WithToken);
}

// The amount goes out as the text it came in, with no conversion or rounding, and the currency is
// fixed to INR.
QCoro::Task<HttpAnswer> RemoteServices::getPayTMTxnToken(QString amount, QString orderId, QString userId) {
  QList<QPair<QString, QString>> fields;
  fields.append({QStringLiteral("user_id"), userId});
  fields.append({QStringLiteral("amount"), amount});
  fields.append({QStringLiteral("currency"), QStringLiteral("INR")});
  fields.append({QStringLiteral("order_id"), orderId});
  co_return co_await Http::postForm(QStringLiteral("/paytm-order-generate"), std::move(fields), HeaderGroup::HandNoKey);
}
