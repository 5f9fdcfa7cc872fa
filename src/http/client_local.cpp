/*
 * Sends one JSON POST over loopback and reports whether the serving program confirmed it showed
 * itself; connect, write and read run as nested completion handlers on a local io_context, sharing
 * the stream, buffer and response by reference.
 */
#include "http/client_local.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <string>

namespace ludavia::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bh = boost::beast::http;
using asio::ip::tcp;

bool demander_premier_plan(std::uint16_t port) {
  asio::io_context io;
  beast::tcp_stream flux(io);
  bh::request<bh::string_body> requete{bh::verb::post, "/api/premier-plan", 10};
  requete.set(bh::field::host, "127.0.0.1:" + std::to_string(port));
  requete.set(bh::field::content_type, "application/json");
  requete.body() = "{}";
  requete.prepare_payload();
  beast::flat_buffer tampon;
  bh::response<bh::string_body> reponse;
  bool montre = false;

  // One deadline for the whole exchange: a program that holds the port without answering (a
  // stuck copy, another program) must not keep this one waiting.
  flux.expires_after(std::chrono::seconds(2));
  // Each step starts only from the previous handler when it succeeded; any error, including the
  // shared two-second expiry, ends the chain with montre left false.
  flux.async_connect(
      tcp::endpoint(asio::ip::address_v4::loopback(), port), [&](beast::error_code ec) {
        if (ec) return;
        bh::async_write(flux, requete, [&](beast::error_code ec, std::size_t) {
          if (ec) return;
          bh::async_read(flux, tampon, reponse, [&](beast::error_code ec, std::size_t) {
            // A plain substring test: only the compact form "ok":true counts, so a 200 whose body
            // reads "ok": true gives false.
            montre = !ec && reponse.result() == bh::status::ok &&
                     reponse.body().find("\"ok\":true") != std::string::npos;
          });
        });
      });
  // Returns once no handler is pending, so the locals captured by reference outlive the whole
  // chain.
  io.run();
  return montre;
}

}  // namespace ludavia::http
