#pragma once

#include <nlohmann/json.hpp>

#include <QString>

// JSON that keeps member order: configurations must be written back exactly as received.
using Json = nlohmann::ordered_json;

inline QString toQString(const std::string& s) { return QString::fromStdString(s); }
inline std::string toStd(const QString& s) { return s.toStdString(); }
