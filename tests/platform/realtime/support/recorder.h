/*
 * Turns what a realtime client tells its listener into plain text, one line for each callback, in
 * the order heard. Tests set it as the client's listener, step the app, then compare the lines or
 * search them with Heard and Count. Lines pile up until a test clears them, and there is no lock,
 * so callbacks must run on the thread that reads them.
 */
#pragma once

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "platform/realtime/realtime_client.h"

namespace realtime::testing {

// Writes every callback as a line, so a test reads what the game would hear.
struct Recorder : RealtimeListener {
  std::vector<std::string> lines;
  void OnConnectedToMaster() override { lines.push_back("master"); }
  void OnDisconnected(DisconnectCause cause) override { lines.push_back(std::string("disconnected ") + ToString(cause)); }
  void OnJoinedLobby() override { lines.push_back("lobby"); }
  // With no rooms this writes a bare "list"; with one room named duel it writes "list duel".
  void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override {
    std::string line = "list";
    for (const RoomInfo& r : rooms) line += " " + r.name;
    lines.push_back(line);
  }
  void OnCreatedRoom() override { lines.push_back("created"); }
  void OnCreateRoomFailed(int code, const std::string&) override { lines.push_back("create failed " + std::to_string(code)); }
  void OnJoinedRoom() override { lines.push_back("joined"); }
  void OnJoinRoomFailed(int code, const std::string&) override { lines.push_back("join failed " + std::to_string(code)); }
  void OnLeftRoom() override { lines.push_back("left"); }
  void OnPlayerEnteredRoom(const RoomPlayer& p) override { lines.push_back("entered " + std::to_string(p.actorNumber)); }
  void OnPlayerLeftRoom(const RoomPlayer& p) override { lines.push_back("other left " + std::to_string(p.actorNumber)); }
  void OnRpc(const RpcMessage& m) override {
    std::string line = "rpc " + m.method + " from " + std::to_string(m.senderActor);
    // An argument holds one type at a time, so at most one of the three checks adds text. The
    // quotes keep the string '7' apart from the number 7.
    for (const Value& v : m.args) {
      line += " ";
      if (const int* i = std::get_if<int>(&v)) line += std::to_string(*i);
      if (const bool* b = std::get_if<bool>(&v)) line += *b ? "true" : "false";
      if (const std::string* s = std::get_if<std::string>(&v)) line += "'" + *s + "'";
    }
    lines.push_back(line);
  }
  void OnOperationRefused(int code, const std::string&) override { lines.push_back("refused " + std::to_string(code)); }
  // Compares whole lines, so "entered 2" is not found in "entered 21". It says nothing about when
  // the line came.
  bool Heard(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  size_t Count(const std::string& line) const { return static_cast<size_t>(std::count(lines.begin(), lines.end(), line)); }
};

}  // namespace realtime::testing
