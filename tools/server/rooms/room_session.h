#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "rooms/room_service.h"

namespace server::rooms {

// Takes over a connection whose WebSocket upgrade request has been read,
// and serves it on the socket's own executor until it closes.
void AcceptRoomConnection(RoomService& service, boost::asio::ip::tcp::socket socket,
                          boost::beast::http::request<boost::beast::http::string_body> upgrade);

}  // namespace server::rooms
