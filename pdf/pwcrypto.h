// The routines of OpenSSL's libcrypto the PDF writer calls (the security handler's ciphers and
// digests, signing). libcrypto lives in the module "vlx6crypto.so", loaded at the first call, so
// that runs that neither encrypt nor sign a PDF do not load it. Callers write
// pwCrypto().EVP_sha256() where they would call EVP_sha256(); OpenSSL's macros over these
// routines (stacks, BIO_get_mem_data, OPENSSL_free) are spelt out as the calls they stand for.
#pragma once

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace vlx::pdf {

struct TpwCryptoApi {
  decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
  decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
  decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex;
  decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex;
  decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate;
  decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex;
  decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex;
  decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate;
  decltype(&::EVP_aes_128_cbc) EVP_aes_128_cbc;
  decltype(&::ASN1_STRING_to_UTF8) ASN1_STRING_to_UTF8;
  decltype(&::ASN1_TIME_free) ASN1_TIME_free;
  decltype(&::ASN1_TIME_set) ASN1_TIME_set;
  decltype(&::BIO_free) BIO_free;
  decltype(&::BIO_ctrl) BIO_ctrl;
  decltype(&::BIO_new) BIO_new;
  decltype(&::BIO_new_mem_buf) BIO_new_mem_buf;
  decltype(&::BIO_s_mem) BIO_s_mem;
  decltype(&::CMS_ContentInfo_free) CMS_ContentInfo_free;
  decltype(&::CMS_add1_signer) CMS_add1_signer;
  decltype(&::CMS_final) CMS_final;
  decltype(&::CMS_sign) CMS_sign;
  decltype(&::CMS_signed_add1_attr_by_NID) CMS_signed_add1_attr_by_NID;
  decltype(&::ERR_clear_error) ERR_clear_error;
  decltype(&::ERR_error_string_n) ERR_error_string_n;
  decltype(&::ERR_get_error) ERR_get_error;
  decltype(&::EVP_Digest) EVP_Digest;
  decltype(&::EVP_PKEY_free) EVP_PKEY_free;
  decltype(&::EVP_PKEY_up_ref) EVP_PKEY_up_ref;
  decltype(&::EVP_sha256) EVP_sha256;
  decltype(&::OPENSSL_cleanse) OPENSSL_cleanse;
  decltype(&::CRYPTO_free) CRYPTO_free;
  decltype(&::PEM_read_bio_X509) PEM_read_bio_X509;
  decltype(&::PKCS12_free) PKCS12_free;
  decltype(&::PKCS12_parse) PKCS12_parse;
  decltype(&::X509_NAME_ENTRY_get_data) X509_NAME_ENTRY_get_data;
  decltype(&::X509_NAME_get_entry) X509_NAME_get_entry;
  decltype(&::X509_NAME_get_index_by_NID) X509_NAME_get_index_by_NID;
  decltype(&::X509_NAME_oneline) X509_NAME_oneline;
  decltype(&::X509_free) X509_free;
  decltype(&::X509_get_subject_name) X509_get_subject_name;
  decltype(&::X509_up_ref) X509_up_ref;
  decltype(&::d2i_PKCS12) d2i_PKCS12;
  decltype(&::i2d_CMS_bio) i2d_CMS_bio;
  decltype(&::OPENSSL_sk_new_null) OPENSSL_sk_new_null;
  decltype(&::OPENSSL_sk_num) OPENSSL_sk_num;
  decltype(&::OPENSSL_sk_value) OPENSSL_sk_value;
  decltype(&::OPENSSL_sk_free) OPENSSL_sk_free;
  decltype(&::OPENSSL_sk_push) OPENSSL_sk_push;
  decltype(&::OPENSSL_sk_pop_free) OPENSSL_sk_pop_free;
};

// The module's table, loading it at the first call; raises rtl::EModuleError when it cannot.
const TpwCryptoApi& pwCrypto();

// The module's one export.
using TpwCryptoApiEntry = const TpwCryptoApi* (*)();
inline constexpr const char* pwCryptoModuleFile = "vlx6crypto.so";
inline constexpr const char* pwCryptoApiEntryName = "VlxCryptoApi";

}  // namespace vlx::pdf
