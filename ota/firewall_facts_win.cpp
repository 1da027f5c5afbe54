// The Windows side of the network check: the category the network list
// manager gave the board's network, and the firewall policy for that profile
// (INetFwPolicy2, its rules and the registered third-party products). Every
// call only reads; a call that fails leaves its fact unknown.

#include <winsock2.h>

#include <windows.h>

#include <iphlpapi.h>
#include <netfw.h>
#include <netioapi.h>
#include <netlistmgr.h>
#include <objbase.h>
#include <oleauto.h>
#include <wrl/client.h>

#include "ota/firewall_rule.h"
#include "ota/network_facts.h"

namespace qvb {

namespace {

using Microsoft::WRL::ComPtr;

// NetFwProducts, the coclass of INetFwProducts; the MinGW headers name the
// interface only.
const CLSID kNetFwProducts = {
    0xcc19079b, 0x8272, 0x4d73, {0xbb, 0x70, 0xcd, 0xb5, 0x33, 0x52, 0x7b, 0x61}};

// COM for the calling thread, for as long as the check runs: the facts are
// read on a thread of their own (ReadNetworkFacts), which the check leaves
// behind when COM does not answer in time.
class ComScope {
public:
    // The result is kept because only a successful call may be balanced by CoUninitialize.
    // S_FALSE, for a thread that already had COM, is a success too and needs its own balancing
    // call.
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    // A copy would call CoUninitialize a second time for one initialisation.
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

// Owns a BSTR the interfaces hand out.
class Bstr {
public:
    Bstr() = default;
    // SysFreeString accepts null, so a Bstr that was never filled needs no test.
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    // A getter overwrites the pointer without freeing what it held, so use a fresh Bstr for each
    // call.
    BSTR* Out() { return &value_; }
    QString Text() const {
        // The length comes from the BSTR itself, not from a search for the terminator. A null BSTR
        // is a valid empty string.
        return value_ ? QString::fromWCharArray(value_, static_cast<int>(SysStringLen(value_)))
                      : QString();
    }

private:
    BSTR value_ = nullptr;
};

// A failed call gives Unknown whatever value holds. VARIANT_TRUE is -1, not 1, so the test is
// against VARIANT_FALSE.
Known KnownOf(HRESULT hr, VARIANT_BOOL value) {
    if (FAILED(hr)) {
        return Known::Unknown;
    }
    return value != VARIANT_FALSE ? Known::Yes : Known::No;
}

// Goes from index to LUID to GUID, because the network list manager identifies adapters by GUID
// while AdapterFacts carries the index. Use guid only when this returns true.
bool AdapterGuid(int interfaceIndex, GUID* guid) {
    NET_LUID luid{};
    return ConvertInterfaceIndexToLuid(static_cast<NET_IFINDEX>(interfaceIndex), &luid) ==
               NO_ERROR &&
           ConvertInterfaceLuidToGuid(&luid, guid) == NO_ERROR;
}

NetworkCategory CategoryOf(NLM_NETWORK_CATEGORY category) {
    switch (category) {
        case NLM_NETWORK_CATEGORY_PUBLIC:
            return NetworkCategory::Public;
        case NLM_NETWORK_CATEGORY_PRIVATE:
            return NetworkCategory::Private;
        case NLM_NETWORK_CATEGORY_DOMAIN_AUTHENTICATED:
            return NetworkCategory::Domain;
    }
    // Reached by a category value outside the three above.
    return NetworkCategory::Unknown;
}

// The category of the network the adapter is connected to.
NetworkCategory ReadCategory(const AdapterFacts* adapter) {
    GUID wanted{};
    // Without an adapter there is nothing to match connections against, so the network list
    // manager is not even created.
    if (adapter == nullptr || !AdapterGuid(adapter->index, &wanted)) {
        return NetworkCategory::Unknown;
    }
    ComPtr<INetworkListManager> manager;
    ComPtr<IEnumNetworkConnections> connections;
    if (FAILED(CoCreateInstance(__uuidof(NetworkListManager), nullptr, CLSCTX_ALL,
                                IID_PPV_ARGS(&manager))) ||
        FAILED(manager->GetNetworkConnections(&connections)) || !connections) {
        return NetworkCategory::Unknown;
    }
    ComPtr<INetworkConnection> connection;
    ULONG fetched = 0;
    // Fetches one connection at a time; ReleaseAndGetAddressOf drops the previous one before the
    // pointer is written again. Next returns S_FALSE at the end of the list, which stops the loop.
    while (connections->Next(1, connection.ReleaseAndGetAddressOf(), &fetched) == S_OK &&
           fetched == 1) {
        GUID id{};
        ComPtr<INetwork> network;
        NLM_NETWORK_CATEGORY category{};
        // A connection of the right adapter whose network or category cannot be read does not end
        // the search; if no other one matches, the result is Unknown.
        if (SUCCEEDED(connection->GetAdapterId(&id)) && IsEqualGUID(id, wanted) &&
            SUCCEEDED(connection->GetNetwork(&network)) && network &&
            SUCCEEDED(network->GetCategory(&category))) {
            return CategoryOf(category);
        }
    }
    return NetworkCategory::Unknown;
}

// Picks the one profile whose settings and rules are then read. A known category maps directly;
// policy is asked only when the category is Unknown.
NET_FW_PROFILE_TYPE2 ProfileOf(NetworkCategory category, INetFwPolicy2& policy) {
    switch (category) {
        case NetworkCategory::Public:
            return NET_FW_PROFILE2_PUBLIC;
        case NetworkCategory::Private:
            return NET_FW_PROFILE2_PRIVATE;
        case NetworkCategory::Domain:
            return NET_FW_PROFILE2_DOMAIN;
        case NetworkCategory::Unknown:
            break;
    }
    // The board's network unknown: the strictest profile in force.
    LONG current = 0;
    // The value is a bit mask, since adapters on different networks can have several profiles
    // active at once. With private (2) and public (4) active it is 6, and the loop returns public
    // because it tests that bit first.
    if (SUCCEEDED(policy.get_CurrentProfileTypes(&current))) {
        for (NET_FW_PROFILE_TYPE2 profile :
             {NET_FW_PROFILE2_PUBLIC, NET_FW_PROFILE2_PRIVATE, NET_FW_PROFILE2_DOMAIN}) {
            if ((current & profile) != 0) {
                return profile;
            }
        }
    }
    // No active profile could be read, so public is assumed.
    return NET_FW_PROFILE2_PUBLIC;
}

// Rules may store a program path with variables such as %ProgramFiles%, which would not compare
// equal to a real path.
QString ExpandedPath(const QString& path) {
    wchar_t expanded[MAX_PATH * 2] = {};
    const std::wstring raw = path.toStdWString();
    const DWORD length = ExpandEnvironmentStringsW(raw.c_str(), expanded, MAX_PATH * 2);
    // When the buffer is too small the call returns the size it needs, so a length above 520
    // characters means the text was not expanded in full. Then, as on an error (0), the path is
    // returned as it came.
    return length > 0 && length <= MAX_PATH * 2 ? QString::fromWCharArray(expanded) : path;
}

// Copies a COM rule into the plain FirewallRule that EffectOn takes. A getter that fails leaves
// false, 0 or the field's initial text, so a rule whose enabled state or direction cannot be read
// does not count as enabled or inbound.
FirewallRule RuleFrom(INetFwRule& com) {
    FirewallRule rule;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    NET_FW_RULE_DIRECTION direction{};
    NET_FW_ACTION action{};
    LONG profiles = 0;
    LONG protocol = 0;
    Bstr application;
    Bstr ports;
    rule.enabled = SUCCEEDED(com.get_Enabled(&enabled)) && enabled != VARIANT_FALSE;
    rule.inbound = SUCCEEDED(com.get_Direction(&direction)) && direction == NET_FW_RULE_DIR_IN;
    rule.allow = SUCCEEDED(com.get_Action(&action)) && action == NET_FW_ACTION_ALLOW;
    rule.profiles = SUCCEEDED(com.get_Profiles(&profiles)) ? profiles : 0;
    rule.protocol = SUCCEEDED(com.get_Protocol(&protocol)) ? protocol : 0;
    if (SUCCEEDED(com.get_ApplicationName(application.Out()))) {
        rule.application = ExpandedPath(application.Text());
    }
    if (SUCCEEDED(com.get_LocalPorts(ports.Out()))) {
        rule.localPorts = ports.Text();
    }
    return rule;
}

// Walks the enabled inbound rules for the uploader: an allowing and a
// blocking one are told apart (a block wins over an allow).
void ReadRules(INetFwPolicy2& policy, const NetworkCheckTarget& target, long profile,
               FirewallFacts& facts) {
    ComPtr<INetFwRules> rules;
    ComPtr<IUnknown> enumerator;
    ComPtr<IEnumVARIANT> items;
    // Leaving here keeps both rule facts as they were, so rules that cannot be listed are not
    // reported as absent.
    if (FAILED(policy.get_Rules(&rules)) || !rules || FAILED(rules->get__NewEnum(&enumerator)) ||
        !enumerator || FAILED(enumerator.As(&items))) {
        return;
    }
    // Set only once the rules can be walked: from here on No means that no matching rule was
    // found.
    facts.allowRule = Known::No;
    facts.blockRule = Known::No;
    VARIANT item;
    VariantInit(&item);
    ULONG fetched = 0;
    while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) {
        ComPtr<INetFwRule> rule;
        // The enumerator hands out items as IDispatch; one that does not offer INetFwRule is
        // skipped.
        if (item.vt == VT_DISPATCH && item.pdispVal != nullptr &&
            SUCCEEDED(item.pdispVal->QueryInterface(IID_PPV_ARGS(&rule)))) {
            const RuleEffect effect = EffectOn(RuleFrom(*rule.Get()), target, profile);
            // The walk does not stop at a match, because an allowing and a blocking rule can both
            // exist and each sets its own fact.
            if (effect == RuleEffect::Allows) {
                facts.allowRule = Known::Yes;
            } else if (effect == RuleEffect::Blocks) {
                facts.blockRule = Known::Yes;
            }
        }
        // Releases the item's reference and empties the variant before Next fills it again. The
        // rule pointer holds a reference of its own.
        VariantClear(&item);
    }
}

void ReadPolicy(const NetworkCheckTarget& target, FirewallFacts& facts) {
    ComPtr<INetFwPolicy2> policy;
    if (FAILED(CoCreateInstance(__uuidof(NetFwPolicy2), nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&policy)))) {
        return;
    }
    // Needs facts.category, so the category must be read before the policy.
    const NET_FW_PROFILE_TYPE2 profile = ProfileOf(facts.category, *policy.Get());
    VARIANT_BOOL enabled = VARIANT_FALSE;
    facts.enabled = KnownOf(policy->get_FirewallEnabled(profile, &enabled), enabled);
    // With the firewall off or its state unknown, the rules are not walked and their facts keep
    // their initial values.
    if (facts.enabled != Known::Yes) {
        return;
    }
    VARIANT_BOOL blocksAll = VARIANT_FALSE;
    facts.blocksAllInbound =
        KnownOf(policy->get_BlockAllInboundTraffic(profile, &blocksAll), blocksAll);
    ReadRules(*policy.Get(), target, profile, facts);
    // A profile that lets everything in needs no rule.
    NET_FW_ACTION inbound{};
    // Must come after ReadRules, which starts by setting allowRule to No and would wipe out this
    // Yes.
    if (SUCCEEDED(policy->get_DefaultInboundAction(profile, &inbound)) &&
        inbound == NET_FW_ACTION_ALLOW) {
        facts.allowRule = Known::Yes;
    }
}

// The list is empty both when no product is registered and when the products cannot be read.
QStringList ReadThirdPartyProducts() {
    QStringList names;
    ComPtr<INetFwProducts> products;
    LONG count = 0;
    if (FAILED(CoCreateInstance(kNetFwProducts, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&products))) ||
        FAILED(products->get_Count(&count))) {
        return names;
    }
    for (LONG i = 0; i < count; ++i) {
        ComPtr<INetFwProduct> product;
        // Declared inside the loop so that each product's name is freed before the next one is
        // fetched.
        Bstr name;
        // Items count from 0. A product that cannot be read or has no name is left out, and the
        // rest are still listed.
        if (SUCCEEDED(products->Item(i, &product)) && product &&
            SUCCEEDED(product->get_DisplayName(name.Out())) && !name.Text().isEmpty()) {
            names << name.Text();
        }
    }
    return names;
}

}  // namespace

FirewallFacts ReadFirewallFacts(const NetworkCheckTarget& target,
                                const AdapterFacts* boardAdapter) {
    // Declared first so that it outlives the interface pointers, which live inside the functions
    // called below: they must be released before CoUninitialize. If COM cannot start, the reads
    // fail one by one and leave their facts unset.
    const ComScope com;
    FirewallFacts facts;
    // Comes before ReadPolicy, which chooses the firewall profile by this category.
    facts.category = ReadCategory(boardAdapter);
    ReadPolicy(target, facts);
    facts.thirdParty = ReadThirdPartyProducts();
    return facts;
}

}  // namespace qvb
