/*
 * Parses a Stripe payment intent into typed records and writes them out again. Text enters through
 * stripeIntentResponseFromJson and passes from StripeIntentResponse to PaymentIntent,
 * PaymentMethodOptions and Card. The two directions differ at the top: the reader takes the bare
 * intent, while the writer nests it under paymentIntent. The payment method options, their card
 * and the list of method types are mandatory, so a reply can be refused even when its
 * client_secret is present.
 */
#include "Model/Cart/StripeIntentResponse.h"

using namespace vk;

Card Card::fromJson(const Json& j)
{
    requireObject(j, "card");
    Card c;
    c.installments = any(j, "installments");
    c.network = any(j, "network");
    c.requestThreeDSecure = text(j, "request_three_d_secure");
    return c;
}

OJson Card::toJson() const
{
    OJson o;
    o["installments"] = out(installments);
    o["network"] = out(network);
    o["request_three_d_secure"] = out(requestThreeDSecure);
    return o;
}

PaymentMethodOptions PaymentMethodOptions::fromJson(const Json& j)
{
    requireObject(j, "payment_method_options");
    // The result is built straight from the nested card, so no PaymentMethodOptions exists unless
    // the card could be read.
    return PaymentMethodOptions{objectRequired<Card>(j, "card")};
}

OJson PaymentMethodOptions::toJson() const
{
    OJson o;
    o["card"] = card.toJson();
    return o;
}

PaymentIntent PaymentIntent::fromJson(const Json& j)
{
    requireObject(j, "payment intent");
    PaymentIntent p;
    p.id = text(j, "id");
    p.object = text(j, "object");
    p.amount = jsonInt(j, "amount");
    p.amountCapturable = jsonInt(j, "amount_capturable");
    p.amountReceived = jsonInt(j, "amount_received");
    // Members read through any keep the JSON type that arrived. No type is checked here, so code
    // using such a member has to check it first.
    p.application = any(j, "application");
    p.applicationFeeAmount = any(j, "application_fee_amount");
    p.canceledAt = any(j, "canceled_at");
    p.cancellationReason = any(j, "cancellation_reason");
    p.captureMethod = text(j, "capture_method");
    // A reply without this secret is still accepted, so the card flow has to test the optional
    // before using it.
    p.clientSecret = text(j, "client_secret");
    p.confirmationMethod = text(j, "confirmation_method");
    p.created = jsonInt(j, "created");
    p.currency = text(j, "currency");
    p.customer = any(j, "customer");
    p.description = any(j, "description");
    p.invoice = any(j, "invoice");
    p.lastPaymentError = any(j, "last_payment_error");
    p.livemode = jsonBool(j, "livemode");
    p.nextAction = any(j, "next_action");
    p.onBehalfOf = any(j, "on_behalf_of");
    p.paymentMethod = text(j, "payment_method");
    p.paymentMethodOptions = objectRequired<PaymentMethodOptions>(j, "payment_method_options");
    const Json& types = field(j, "payment_method_types");
    // Only the type is checked, not the length: [] is accepted and gives an empty vector.
    if (!types.is_array())
        throw RecordError("payment_method_types: expected an array");
    for (const Json& t : types) {
        // Checking first makes a wrong element fail with RecordError like the other readers,
        // instead of the JSON library's own type error from get. With ["card", 5] the first
        // element is stored, the second throws, and the half-filled p is discarded.
        if (!t.is_string())
            throw RecordError("payment_method_types: expected texts");
        p.paymentMethodTypes.push_back(t.get<std::string>());
    }
    p.receiptEmail = text(j, "receipt_email");
    p.review = any(j, "review");
    p.setupFutureUsage = any(j, "setup_future_usage");
    p.shipping = any(j, "shipping");
    p.source = any(j, "source");
    p.statementDescriptor = any(j, "statement_descriptor");
    p.statementDescriptorSuffix = any(j, "statement_descriptor_suffix");
    p.status = text(j, "status");
    p.transferData = any(j, "transfer_data");
    p.transferGroup = any(j, "transfer_group");
    return p;
}

OJson PaymentIntent::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["object"] = out(object);
    o["amount"] = out(amount);
    o["amount_capturable"] = out(amountCapturable);
    o["amount_received"] = out(amountReceived);
    o["application"] = out(application);
    o["application_fee_amount"] = out(applicationFeeAmount);
    o["canceled_at"] = out(canceledAt);
    o["cancellation_reason"] = out(cancellationReason);
    o["capture_method"] = out(captureMethod);
    o["client_secret"] = out(clientSecret);
    o["confirmation_method"] = out(confirmationMethod);
    o["created"] = out(created);
    o["currency"] = out(currency);
    o["customer"] = out(customer);
    o["description"] = out(description);
    o["invoice"] = out(invoice);
    o["last_payment_error"] = out(lastPaymentError);
    o["livemode"] = out(livemode);
    o["next_action"] = out(nextAction);
    o["on_behalf_of"] = out(onBehalfOf);
    o["payment_method"] = out(paymentMethod);
    o["payment_method_options"] = paymentMethodOptions.toJson();
    // The library turns the vector into a JSON array in the same order, and an empty vector into
    // [].
    o["payment_method_types"] = paymentMethodTypes;
    o["receipt_email"] = out(receiptEmail);
    o["review"] = out(review);
    o["setup_future_usage"] = out(setupFutureUsage);
    o["shipping"] = out(shipping);
    o["source"] = out(source);
    o["statement_descriptor"] = out(statementDescriptor);
    o["statement_descriptor_suffix"] = out(statementDescriptorSuffix);
    o["status"] = out(status);
    o["transfer_data"] = out(transferData);
    o["transfer_group"] = out(transferGroup);
    return o;
}

StripeIntentResponse StripeIntentResponse::fromJson(const Json& j)
{
    // The whole reply is the intent, so j is passed on without looking up a key.
    return StripeIntentResponse{PaymentIntent::fromJson(j)};
}

OJson StripeIntentResponse::toJson() const
{
    OJson o;
    // This adds a level that fromJson doesn't expect. Feeding the output back to it fails, because
    // payment_method_types is then no longer at the top; pass the inner object instead.
    o["paymentIntent"] = paymentIntent.toJson();
    return o;
}

StripeIntentResponse stripeIntentResponseFromJson(std::string_view text)
{
    return StripeIntentResponse::fromJson(parseText(text));
}
