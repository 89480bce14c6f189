// A real OpenID provider on 127.0.0.1 for the login tests.
// Usage: node provider.mjs <port> [access-token-seconds] [state-file]
// Prints "ready <issuer>" once it listens, or writes it to the descriptor QZR_PROVIDER_READY_FD names and
// closes that. With QZR_PROVIDER_FD set it serves the listening socket it was handed under that descriptor
// (bound to <port> by the one who started it) instead of binding one itself. The development login and consent forms stand in for the
// provider's pages: any login name with any password is accepted.
// With a state file, sessions, grants and tokens are kept in that file, and each start signs with a new
// key of its own: a provider started again on the same port and file has rotated its signing key while
// the sessions it issued live on.
import { generateKeyPairSync, randomUUID } from 'node:crypto';
import { closeSync, existsSync, readFileSync, renameSync, writeFileSync, writeSync } from 'node:fs';
import Provider from 'oidc-provider';

const port = Number(process.argv[2]);
const accessTokenSeconds = Number(process.argv[3] || 3600);
const stateFile = process.argv[4];
const issuer = `http://127.0.0.1:${port}`;

let storage = {};
if (stateFile && existsSync(stateFile)) {
  storage = JSON.parse(readFileSync(stateFile, 'utf8'));
}
// Written aside and renamed into place, so that a provider stopped in the middle of a write leaves the
// last whole state behind rather than a cut-off file.
const save = () => {
  const partial = `${stateFile}.${process.pid}.partial`;
  writeFileSync(partial, JSON.stringify(storage));
  renameSync(partial, stateFile);
};

class FileAdapter {
  constructor(model) { this.model = model; }
  key(id) { return `${this.model}:${id}`; }
  async upsert(id, payload) {
    storage[this.key(id)] = payload;
    if (this.model === 'Session') storage[`sessionUid:${payload.uid}`] = id;
    if (payload.grantId) {
      const grant = `grant:${payload.grantId}`;
      storage[grant] = [...(storage[grant] || []), this.key(id)];
    }
    save();
  }
  async find(id) { return storage[this.key(id)]; }
  async findByUid(uid) { return this.find(storage[`sessionUid:${uid}`]); }
  async findByUserCode() { return undefined; }
  async consume(id) {
    if (storage[this.key(id)]) storage[this.key(id)].consumed = Math.floor(Date.now() / 1000);
    save();
  }
  async destroy(id) { delete storage[this.key(id)]; save(); }
  async revokeByGrantId(grantId) {
    for (const key of storage[`grant:${grantId}`] || []) delete storage[key];
    delete storage[`grant:${grantId}`];
    save();
  }
}

const stateOptions = {};
if (stateFile) {
  const { privateKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
  const jwk = privateKey.export({ format: 'jwk' });
  stateOptions.adapter = FileAdapter;
  stateOptions.jwks = { keys: [{ ...jwk, kid: randomUUID(), use: 'sig', alg: 'RS256' }] };
}

const provider = new Provider(issuer, {
  clients: [
    {
      client_id: 'qzr-viewer',
      application_type: 'native',
      token_endpoint_auth_method: 'none',
      redirect_uris: ['com.qzr.viewer://auth'],
      post_logout_redirect_uris: ['com.qzr.viewer://auth'],
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
    },
    {
      // The workflow client, which comes back to a page of the provider itself.
      client_id: 'qzr',
      application_type: 'native',
      token_endpoint_auth_method: 'none',
      redirect_uris: [`${issuer}/loginRedirect.html`],
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
    },
    {
      // The package host checks bearer tokens through introspection under this client.
      client_id: 'package-host',
      client_secret: 'package-host-secret',
      grant_types: [],
      response_types: [],
      redirect_uris: [],
    },
  ],
  pkce: { required: () => true, methods: ['S256'] },
  features: {
    devInteractions: { enabled: true },
    introspection: { enabled: true },
    revocation: { enabled: true },
    rpInitiatedLogout: { enabled: true },
  },
  issueRefreshToken: async () => true,
  ttl: {
    AccessToken: accessTokenSeconds,
    IdToken: 3600,
    RefreshToken: 86400,
    Grant: 86400,
    Session: 86400,
    Interaction: 3600,
    AuthorizationCode: 60,
  },
  claims: { openid: ['sub'], profile: ['name', 'preferred_username'] },
  findAccount: async (ctx, id) => ({
    accountId: id,
    claims: async () => ({ sub: id, name: `Operator ${id}`, preferred_username: id }),
  }),
  cookies: { keys: ['loopback-test-only'] },
  ...stateOptions,
});
provider.proxy = false;

const inherited = process.env.QZR_PROVIDER_FD;
const readyFd = process.env.QZR_PROVIDER_READY_FD;
const ready = () => {
  if (readyFd) {
    writeSync(Number(readyFd), `ready ${issuer}\n`);
    closeSync(Number(readyFd));
  } else {
    console.log(`ready ${issuer}`);
  }
};
if (inherited) {
  provider.listen({ fd: Number(inherited) }, ready);
} else {
  provider.listen(port, '127.0.0.1', ready);
}
