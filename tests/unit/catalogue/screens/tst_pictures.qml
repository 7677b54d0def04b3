import QtQuick
import QtTest
import Vellora

// Pictures over the network, as the screens load them: each picture ends with its own address's outcome.
// The gateway logos, one of which does not exist, are asked for together, round after round (a new
// address each round, so nothing comes from a cache): the missing one fails, every other one loads, and no
// answer lands on another picture.
Item {
    id: root
    width: 800
    height: 600
    readonly property var payment: Registry.get("PaymentController")
    property var addresses: []

    Column {
        Repeater {
            id: pictures
            model: root.addresses
            Image {
                width: 70
                height: 35
                asynchronous: true
                sourceSize.width: 140
                source: modelData
            }
        }
    }

    TestCase {
        name: "Pictures"
        when: windowShown

        function test_eachPictureTakesItsOwnAnswer() {
            root.payment.startGetPaymentList();
            tryVerify(() => !root.payment.gatewaysLoading && root.payment.gateways.length > 5, 10000);
            verify(root.payment.gateways.some(g => g.logo.indexOf("missing") >= 0));
            const wrong = [];
            for (let round = 0; round < 20; ++round) {
                root.addresses = root.payment.gateways.map(g => g.logo + "?round=" + round);
                tryVerify(() => {
                    for (let i = 0; i < pictures.count; ++i) {
                        const status = pictures.itemAt(i).status;
                        if (status === Image.Loading || status === Image.Null)
                            return false;
                    }
                    return pictures.count === root.addresses.length;
                }, 10000, "round " + round);
                for (let i = 0; i < pictures.count; ++i) {
                    const expected = root.addresses[i].indexOf("missing") >= 0 ? Image.Error : Image.Ready;
                    if (pictures.itemAt(i).status !== expected)
                        wrong.push(root.addresses[i]);
                }
            }
            compare(wrong, []);
        }
    }
}
