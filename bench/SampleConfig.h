/*
 * Builds a core configuration as JSON text of about a requested length. generateConfig measures
 * the average size of a node on a trial text, turns the byte target into a node count and passes
 * it to generateConfigWith. There the nodes are dealt out to the regions in turn, and the tags
 * collected per region become the member lists of the urltest groups. Nothing is random, so equal
 * node counts give equal texts.
 */
#pragma once

// A core configuration of a chosen size, as the backend would serve it, for the benchmarks.
#include "Json.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

namespace BenchSample {

inline const char* const kRegions[] = {"HK", "SG", "JP", "TW", "US", "KR", "VN", "MY", "GB", "CA", "FR", "AE", "DE", "NL"};

// Per node one outbound with transport and TLS blocks (about 1 KB each), then urltest groups
// per region and the selector.
inline std::string generateConfigWith(size_t nodes) {
    Json outbounds = Json::array();
    // Being a sorted map, it fixes the order of the groups below: AE comes first, although HK gets
    // the first node.
    std::map<std::string, Json> byRegion;
    for (size_t i = 0; i < nodes; ++i) {
        const std::string region = kRegions[i % std::size(kRegions)];
        // Numbers count from 1 within a region: node 0 is HK-1, node 13 is NL-1 and node 14 is
        // HK-2, so tags stay unique.
        const std::string tag = region + "-" + std::to_string(i / std::size(kRegions) + 1);
        byRegion[region].push_back(tag);
        outbounds.push_back({
            {"type", "vless"},
            {"tag", tag},
            {"server", "node" + std::to_string(i) + ".example-edge.net"},
            {"server_port", 443},
            {"uuid", "5c3f9b1e-8f1d-4c8e-9d2a-" + std::to_string(100000000000 + i)},
            {"flow", "xtls-rprx-vision"},
            {"packet_encoding", "xudp"},
            {"tls",
             {{"enabled", true},
              {"server_name", "cdn" + std::to_string(i) + ".example-edge.net"},
              {"utls", {{"enabled", true}, {"fingerprint", "chrome"}}},
              {"reality",
               {{"enabled", true},
                {"public_key", "jNXHt1yRo0vDuchQlIP6Z0ZvjT3KtzVI-T4E7RoLJS0a" + std::to_string(i)},
                {"short_id", "0123abcd"}}}}},
            {"transport", {{"type", "grpc"}, {"service_name", "grpc-svc-" + std::to_string(i)}}},
            {"multiplex", {{"enabled", false}, {"protocol", "h2mux"}, {"max_connections", 4}}},
            {"x_note", "节点 " + region + " 线路 " + std::to_string(i)},
        });
    }
    Json members = Json::array({"ALL-auto", "auto"});
    for (auto& [region, tags] : byRegion) {
        members.push_back(region + "-auto");
        outbounds.push_back({{"type", "urltest"},
                             {"tag", region + "-auto"},
                             {"outbounds", tags},
                             {"url", "http://www.gstatic.com/generate_204"},
                             {"interval", "10m"}});
    }
    // Json::object marks the braces as one element, since insert also accepts a list of elements.
    // With 200 nodes the array ends up with 216 entries: the nodes, 14 groups, this selector and
    // the direct outbound.
    outbounds.insert(outbounds.begin(),
                     Json::object({{"type", "selector"}, {"tag", "select"}, {"outbounds", members}}));
    outbounds.push_back({{"type", "direct"}, {"tag", "direct"}});
    Json config = {
        {"log", {{"level", "warn"}, {"timestamp", true}}},
        {"dns", {{"servers", Json::array({{{"tag", "remote"}, {"address", "https://1.1.1.1/dns-query"}}})}}},
        {"inbounds", Json::array({{{"type", "tun"}, {"tag", "tun-in"}}})},
        {"outbounds", outbounds},
        {"route", {{"final", "select"}, {"auto_detect_interface", true}}},
        {"experimental", {{"clash_api", {{"external_controller", "127.0.0.1:13564"}}}}},
    };
    return config.dump(2); // the backend serves it pretty-printed
}

// Roughly `targetBytes` long.
inline std::string generateConfig(size_t targetBytes) {
    const size_t probe = 200;
    const size_t perNode = generateConfigWith(probe).size() / probe;
    // At 1300 bytes per node, for example, a target of 102400 gives 78 nodes. The minimum of 14
    // puts a node in each region, so a very small target yields a longer text than asked for.
    return generateConfigWith(std::max<size_t>(14, targetBytes / perNode));
}

} // namespace BenchSample
